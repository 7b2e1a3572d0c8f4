#pragma once

#include "QuillonApp/Presenters/CircuitTopologyCard.h"
#include "QuillonApp/Presenters/ConnectionHeroCard.h"
#include "QuillonApp/Presenters/ExitCountryGrid.h"
#include "QuillonApp/Presenters/MissingTorBanner.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The circuit map tab as QML reads it: the missing-tor banner, the connection hero card, the
// circuit topology card and the exit-country card, each the value its presenter
// (MissingTorBanner, ConnectionHeroCard, CircuitTopologyCard, ExitCountryGrid) builds from the
// view model. In CircuitMapView.qml:
//     CircuitMapBackend { id: backend; viewModel: root.viewModel }
class CircuitMapBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MissingTorBanner banner READ banner NOTIFY bannerChanged)
    Q_PROPERTY(ConnectionHeroCard hero READ hero NOTIFY heroChanged)
    Q_PROPERTY(CircuitTopologyCard topology READ topology NOTIFY topologyChanged)
    Q_PROPERTY(ExitCountryGrid exitGrid READ exitGrid NOTIFY exitGridChanged)

public:
    explicit CircuitMapBackend(QObject *parent = nullptr);

    MissingTorBanner banner() const { return m_banner; }
    ConnectionHeroCard hero() const { return m_hero; }
    CircuitTopologyCard topology() const { return m_topology; }
    ExitCountryGrid exitGrid() const { return m_exitGrid; }

    // Columns of the exit-country grid at `width`, and the width of each.
    Q_INVOKABLE int exitColumns(double width) const;
    Q_INVOKABLE double exitTileWidth(double width) const;

    // The banner's buttons: "install", "cancel" or "recheck".
    Q_INVOKABLE void pressBannerButton(const QString &action);
    // The hero's route button: switches the system proxy to the opposite of what it is now.
    Q_INVOKABLE void pressRouteButton();
    // A circuit chip: the map draws that circuit.
    Q_INVOKABLE void selectCircuit(const QString &circuitID);

Q_SIGNALS:
    void bannerChanged();
    void heroChanged();
    void topologyChanged();
    void exitGridChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    void rebuildAll() override;

private:
    void rebuildBanner();
    void rebuildHero();
    void rebuildTopology();
    void rebuildExitGrid();

    MissingTorBanner m_banner;
    ConnectionHeroCard m_hero;
    CircuitTopologyCard m_topology;
    ExitCountryGrid m_exitGrid;
};
