#pragma once

#include "QuillonApp/Views/MainStudioHeader.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"
#include "TaviKit/Design/Badge/TaviVersionBadgeButtonModel.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The root view's header as QML reads it: MainStudioHeader for the view model's state, tab and
// language, rebuilt when one of them changes, and the version badge in the current language.
// In MainTorStudioView.qml:
//     MainStudioViewBackend { id: backend; viewModel: root.viewModel }
class MainStudioViewBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString productName READ productName NOTIFY headerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY headerChanged)
    // [{tab: "circuitMap", title, symbol, selected}], in tab order.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString newIdentityTitle READ newIdentityTitle NOTIFY headerChanged)
    Q_PROPERTY(QString newIdentitySymbol READ newIdentitySymbol NOTIFY headerChanged)
    Q_PROPERTY(QString newIdentityTooltip READ newIdentityTooltip NOTIFY headerChanged)
    Q_PROPERTY(bool newIdentityEnabled READ newIdentityEnabled NOTIFY headerChanged)
    // "connect" or "disconnect": what the main button does now.
    Q_PROPERTY(QString mainAction READ mainAction NOTIFY headerChanged)
    Q_PROPERTY(QString mainTitle READ mainTitle NOTIFY headerChanged)
    Q_PROPERTY(QString mainSymbol READ mainSymbol NOTIFY headerChanged)
    Q_PROPERTY(QString mainTooltip READ mainTooltip NOTIFY headerChanged)
    Q_PROPERTY(QString bannerSymbol READ bannerSymbol CONSTANT)
    Q_PROPERTY(QString bannerCloseSymbol READ bannerCloseSymbol CONSTANT)
    Q_PROPERTY(QString bannerCloseTitle READ bannerCloseTitle NOTIFY headerChanged)
    Q_PROPERTY(TaviVersionBadgeButtonModel *versionBadge READ versionBadge NOTIFY versionBadgeChanged)

public:
    explicit MainStudioViewBackend(QObject *parent = nullptr);
    ~MainStudioViewBackend() override;

    const MainStudioHeader &header() const { return m_header; }
    QString productName() const { return m_header.productName; }
    QString subtitle() const { return m_header.subtitle; }
    QVariantList tabs() const;
    QString newIdentityTitle() const { return m_header.newIdentityTitle; }
    QString newIdentitySymbol() const { return m_header.newIdentitySymbol; }
    QString newIdentityTooltip() const { return m_header.newIdentityTooltip; }
    bool newIdentityEnabled() const { return m_header.newIdentityEnabled; }
    QString mainAction() const;
    QString mainTitle() const { return m_header.mainTitle; }
    QString mainSymbol() const { return m_header.mainSymbol; }
    QString mainTooltip() const { return m_header.mainTooltip; }
    static QString bannerSymbol() { return QStringLiteral("exclamationmark.shield.fill"); }
    static QString bannerCloseSymbol() { return QStringLiteral("xmark.circle.fill"); }
    QString bannerCloseTitle() const { return m_header.bannerCloseTitle; }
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
