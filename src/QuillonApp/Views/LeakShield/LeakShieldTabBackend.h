#pragma once

#include "QuillonApp/Presenters/LeakShieldPresenter.h"
#include "QuillonApp/Presenters/PortsCardPresenter.h"
#include "QuillonApp/Presenters/ProfilesCardPresenter.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The Leak Shield tab as QML reads it: the shield switches, the exit-IP card with its verdict,
// the ports card's texts and note, and the profile recipes, rebuilt from the presenters whenever
// a view-model value they read changes. The switches and Copy buttons call the view model's
// actions through it. In LeakShieldAndProfilesView.qml:
//     LeakShieldTabBackend { id: backend; viewModel: root.viewModel }
class LeakShieldTabBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    // The cards' fixed texts and header symbols, in the view model's language.
    Q_PROPERTY(LeakShieldPresenter::Texts shieldTexts READ shieldTexts NOTIFY textsChanged)
    Q_PROPERTY(PortsCardPresenter::Texts portsTexts READ portsTexts NOTIFY textsChanged)
    Q_PROPERTY(ProfilesCardPresenter::Texts profilesTexts READ profilesTexts NOTIFY textsChanged)

    // Shield controls card. Rows in order (systemProxy, httpBridge, autoEnableSystemSOCKS,
    // killSwitchAlert).
    Q_PROPERTY(QList<LeakShieldPresenter::ShieldSwitchRow> switchRows READ switchRows NOTIFY switchRowsChanged)

    // Exit-IP card. verdict: not shown before any result.
    Q_PROPERTY(QString verifySymbol READ verifySymbol CONSTANT)
    Q_PROPERTY(bool verifyEnabled READ verifyEnabled NOTIFY verifyChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY verifyChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY textsChanged)
    Q_PROPERTY(LeakShieldPresenter::ExitVerdictRow verdict READ verdict NOTIFY verdictChanged)

    // Ports card. fieldIds and fieldLabels in field order; reconnectNote empty when none.
    Q_PROPERTY(QStringList fieldIds READ fieldIds CONSTANT)
    Q_PROPERTY(QStringList fieldLabels READ fieldLabels CONSTANT)
    Q_PROPERTY(QString reconnectNote READ reconnectNote NOTIFY reconnectNoteChanged)

    // Profiles card. profiles: in the generator's order.
    Q_PROPERTY(QList<ProfilesCardPresenter::ProfileRow> profiles READ profiles NOTIFY profilesChanged)

public:
    explicit LeakShieldTabBackend(QObject *parent = nullptr);

    LeakShieldPresenter::Texts shieldTexts() const { return LeakShieldPresenter::texts(language()); }
    PortsCardPresenter::Texts portsTexts() const { return PortsCardPresenter::texts(language()); }
    ProfilesCardPresenter::Texts profilesTexts() const { return ProfilesCardPresenter::texts(language()); }
    QList<LeakShieldPresenter::ShieldSwitchRow> switchRows() const { return m_switchRows; }
    static QString verifySymbol();
    bool verifyEnabled() const;
    bool isChecking() const;
    QString explanation() const;
    LeakShieldPresenter::ExitVerdictRow verdict() const { return m_verdict; }
    static QStringList fieldIds();
    static QStringList fieldLabels();
    QString reconnectNote() const { return m_reconnectNote; }
    QList<ProfilesCardPresenter::ProfileRow> profiles() const { return m_profiles; }

    // The switch with this id ("systemProxy", "httpBridge", "autoEnableSystemSOCKS",
    // "killSwitchAlert") was flipped to `on`: calls its action. What the switch shows afterwards
    // is the view model's value again.
    Q_INVOKABLE void setSwitch(const QString &id, bool on);
    // Verify Exit IP: the view model's (not silent) check.
    Q_INVOKABLE void verify();
    // Copy IP: the address of the shown result.
    Q_INVOKABLE void copyExitIP();
    // Copy on the profile row with this id.
    Q_INVOKABLE void copyProfile(const QString &id);

Q_SIGNALS:
    void textsChanged();
    void switchRowsChanged();
    void verifyChanged();
    void verdictChanged();
    void reconnectNoteChanged();
    void profilesChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    // Every part, then every text and the Verify button announced.
    void rebuildAll() override;

private:
    void rebuildSwitchRows();
    void rebuildVerdict();
    void rebuildReconnectNote();
    void rebuildProfiles();

    QList<LeakShieldPresenter::ShieldSwitchRow> m_switchRows;
    LeakShieldPresenter::ExitVerdictRow m_verdict;
    QString m_reconnectNote;
    QList<ProfilesCardPresenter::ProfileRow> m_profiles;
};
