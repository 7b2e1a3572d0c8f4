#include "TaviKit/SystemAccess/TaviLaunchAtLogin.h"

#include "TaviKit/SystemAccess/Platform/TaviAutostartEntry.h"

#include <QCoreApplication>
#include <QVariant>

namespace TaviLaunchAtLogin {

Application mainApplication()
{
    Application application;
    // The desktop file name lives on the GUI application object; read as a property, it
    // needs no GUI library here (and is absent in a program without one).
    if (const QCoreApplication *app = QCoreApplication::instance()) {
        application.id = app->property("desktopFileName").toString();
        if (application.id.endsWith(QLatin1String(".desktop")))
            application.id.chop(8);
    }
    application.name = QCoreApplication::applicationName();
    application.executable = QCoreApplication::applicationFilePath();
    return application;
}

bool isEnabled(const Application &application)
{
    return TaviAutostartEntry::isEnabled(application.id);
}

bool setEnabled(bool enabled, const Application &application)
{
    if (!enabled)
        return TaviAutostartEntry::uninstall(application.id);
    return TaviAutostartEntry::install(application.id, application.name, application.executable);
}

} // namespace TaviLaunchAtLogin
