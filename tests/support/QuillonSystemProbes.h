#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a test reads from the machine around the code under test: the desktop's proxy settings
// through the real `gsettings`, and the processes that still run.
namespace QuillonSystemProbes {

// Runs `gsettings` with `arguments` and returns its trimmed output; a failure is a warning.
QString gsettings(const QStringList &arguments);
// Every key of the proxy schemas (`list-recursively org.gnome.system.proxy`).
QString proxySettings();
// Every key of the proxy schemas back to its default (`reset-recursively`, each schema).
void resetProxySettings();
// Live processes (not zombies) whose command line holds `argument` as one of its words.
QList<qint64> processesWithArgument(const QString &argument);

} // namespace QuillonSystemProbes
