#pragma once

#include "TaviKit/Design/App/TaviApplicationDelegate.h"

#include <QObject>
#include <QString>

class TaviBundle;

// The in-process "com.brimstead.reopenStudioWindow" notification: posted when
// the program is reopened with no visible window.
class TaviReopenNotifier : public QObject
{
    Q_OBJECT
public:
    static TaviReopenNotifier *instance();
    static const QString notificationName;

Q_SIGNALS:
    void reopenStudioWindow();

private:
    TaviReopenNotifier() = default;
};

// A ready-made delegate for a program built around one main window: logs the
// launch, fronts the main window shortly after launch, and on a reopen fronts
// it again or asks the program to open it anew.
class TaviAppActivationDelegate : public TaviApplicationDelegate
{
public:
    void applicationDidFinishLaunching() override;
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    // The first ordinary window (not a tool window or popup), restored when
    // minimised, raised and activated. Nothing when there is none.
    static void bringStudioWindowToFront();

    // The name the launch is logged under: the bundle's display name, else its
    // name, else the process name.
    static QString applicationName(const TaviBundle &bundle);
    // "Quillon v1.0.0 (100) launched (Debian GNU/Linux 12 (bookworm))".
    static QString launchMessage(const TaviBundle &bundle);
};
