#pragma once

#include "QuillonApp/Presenters/LeakShieldCards.h"
#include "QuillonApp/Presenters/PortsCard.h"
#include "QuillonApp/Presenters/ProfilesCard.h"
#include "QuillonApp/Views/Common/StudioViewBackend.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The Leak Shield tab as QML reads it: the shield switches and the exit-IP card with its verdict,
// the ports card and the profile recipes, each rebuilt from its presenter whenever a view-model
// value it reads changes. The switches and Copy buttons call the view model's actions through
// it. In LeakShieldAndProfilesView.qml:
//     LeakShieldTabBackend { id: backend; viewModel: root.viewModel }
class LeakShieldTabBackend : public StudioViewBackend
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(LeakShieldCards shield READ shield NOTIFY shieldChanged)
    Q_PROPERTY(PortsCard ports READ ports NOTIFY portsChanged)
    Q_PROPERTY(ProfilesCard profiles READ profiles NOTIFY profilesChanged)

public:
    explicit LeakShieldTabBackend(QObject *parent = nullptr);

    LeakShieldCards shield() const { return m_shield; }
    PortsCard ports() const { return m_ports; }
    ProfilesCard profiles() const { return m_profiles; }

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
    void shieldChanged();
    void portsChanged();
    void profilesChanged();

protected:
    void attach(TorStudioViewModel &viewModel) override;
    void rebuildAll() override;

private:
    LeakShieldCards buildShield() const;
    void rebuildShield();
    void rebuildPorts();
    void rebuildProfiles();

    LeakShieldCards m_shield;
    PortsCard m_ports;
    ProfilesCard m_profiles;
};
