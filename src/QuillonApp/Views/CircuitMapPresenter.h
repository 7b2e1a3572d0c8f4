#pragma once

#include "QuillonApp/Views/StudioViewPresenter.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The circuit map tab as QML reads it: the missing-tor banner, the connection hero card, the
// circuit topology card and the exit-country card, each a map built by its presenter
// (MissingTorBanner, ConnectionHeroCard, CircuitTopologyCard, ExitCountryGrid) from the view
// model, with tones as their names ("success") and symbols as their names. In CircuitMapView.qml:
//     CircuitMapPresenter { id: presenter; viewModel: root.viewModel }
class CircuitMapPresenter : public StudioViewPresenter
{
    Q_OBJECT
    QML_ELEMENT

    // {visible, symbol, title, hint, installButton, recheckButton, cancelButton (each {shown,
    // title, symbol}), showsOutput, showsSpinner, outputTitle, outputLines}
    Q_PROPERTY(QVariantMap banner READ banner NOTIFY bannerChanged)
    // {orbTone, orbSymbol, title, pillText, subtitle, showsProgress, progressValue,
    // progressSummary, progressPercentText, badges [{title, value, active, valueTone}],
    // routeSymbol, routeSymbolTone, routeText, routeTextTone, routeTextEmphasized,
    // routeControl ("button" or "toggle"), routeButtonTitle, routeButtonHighlighted, routeToggleOn}
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY heroChanged)
    // {title, symbol, showsCount, countText, rotateTitle, rotateSymbol, rotateEnabled,
    // localNode {title, address, cipherLine}, arrows [3 bools], relays [guard, middle, exit:
    // {roleLabel, lit, name, fingerprintLine, showsHopCountry, hopCountryCode, hopCountryFlag,
    // chosenExitFlag}], showsChips, chipsCaption, chips [{circuitID, idText, label, selected}]}
    Q_PROPERTY(QVariantMap topology READ topology NOTIFY topologyChanged)
    // {title, symbol, strictTitle, strictOn, note, tiles [{code, flag, name, selected, checkSymbol}]}
    Q_PROPERTY(QVariantMap exitGrid READ exitGrid NOTIFY exitGridChanged)

public:
    explicit CircuitMapPresenter(QObject *parent = nullptr);

    QVariantMap banner() const { return m_banner; }
    QVariantMap hero() const { return m_hero; }
    QVariantMap topology() const { return m_topology; }
    QVariantMap exitGrid() const { return m_exitGrid; }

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

    QVariantMap m_banner;
    QVariantMap m_hero;
    QVariantMap m_topology;
    QVariantMap m_exitGrid;
};
