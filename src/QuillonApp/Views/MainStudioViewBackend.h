#pragma once

#include "QuillonApp/Views/MainStudioHeader.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The root view's header as QML reads it: MainStudioHeader for the view model's state, tab and
// language, rebuilt when one of them changes, and the version badge in the current language.
// In MainTorStudioView.qml:
//     MainStudioViewBackend { id: backend; viewModel: root.viewModel }
class MainStudioViewBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(MainStudioHeader header READ header NOTIFY headerChanged)
    // The tab buttons, in tab order.
    Q_PROPERTY(QList<MainStudioTab> tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString bannerSymbol READ bannerSymbol CONSTANT)
    Q_PROPERTY(QString bannerCloseSymbol READ bannerCloseSymbol CONSTANT)
    Q_PROPERTY(TaviVersionBadgeButtonModel *versionBadge READ versionBadge NOTIFY versionBadgeChanged)

public:
    explicit MainStudioViewBackend(QObject *parent = nullptr);
    ~MainStudioViewBackend() override;

    const MainStudioHeader &header() const { return m_header; }
    QList<MainStudioTab> tabs() const { return m_header.tabs; }
    static QString bannerSymbol() { return QStringLiteral("exclamationmark.shield.fill"); }
    static QString bannerCloseSymbol() { return QStringLiteral("xmark.circle.fill"); }
    TaviVersionBadgeButtonModel *versionBadge() const { return m_versionBadge; }

Q_SIGNALS:
    void headerChanged();
    // Only when a tab's title or the selection changed, so the buttons are not made anew at
    // every bootstrap step.
    void tabsChanged();
    void versionBadgeChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    void rebuildAll() override;

private:
    void rebuild();
    void rebuildVersionBadge();

    MainStudioHeader m_header;
    TaviVersionBadgeButtonModel *m_versionBadge = nullptr;
};
