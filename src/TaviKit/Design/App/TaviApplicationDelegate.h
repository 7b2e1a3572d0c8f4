#pragma once

#include <QList>
#include <QUrl>

// What a program hands the kit's launcher to hear about its own life cycle.
// Every call arrives on the main thread.
class TaviApplicationDelegate
{
public:
    virtual ~TaviApplicationDelegate() = default;

    // Once, when the application object exists and this is the only instance, before the
    // main menu is built and the main loop starts: the place to make what the menu's
    // callbacks read.
    virtual void applicationWillFinishLaunching() {}
    // Once, when the main loop has started.
    virtual void applicationDidFinishLaunching() {}
    // The user started the program again while it runs (a second launch is
    // forwarded to this instance). Return true to let the kit carry on.
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows)
    {
        Q_UNUSED(hasVisibleWindows);
        return true;
    }
    // URLs handed to a second launch (the quillon:// scheme) or to the first.
    virtual void applicationOpenURLs(const QList<QUrl> &urls) { Q_UNUSED(urls); }
    // Once, when the main loop is about to end.
    virtual void applicationWillTerminate() {}
    // Instead of applicationWillTerminate, when the process ends through exit() while the main
    // loop runs (Qt's xcb plugin calls exit(1) when the X server goes away): no event is
    // processed any more and the windows are gone with the display, so only what must not be
    // skipped (children stopped, settings put back) is done here, synchronously. At most once,
    // on the main thread.
    virtual void applicationWillExit() {}
};
