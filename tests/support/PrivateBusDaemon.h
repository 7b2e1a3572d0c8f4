#pragma once

#include <QByteArray>
#include <QString>

// Starts a dbus-daemon of the test's own that listens on the socket `socketPath` and ends when
// this process does (the kernel's parent-death signal; ending it earlier would end a process
// whose GLib holds a connection to it). `configuration` chooses the bus: "--session" for the
// system's session configuration (services start on demand from the system's service files),
// or "--config-file=..." for one of the test's own.
//
// Returns the bus address; empty, with `error` set, when the bus did not start.
QString startPrivateBusDaemon(const QByteArray &configuration, const QString &socketPath, QString *error);

// A bus configuration file, written into `folder`, on which no service starts on demand: a name
// is there only while a program the test started owns it. Returns its path.
QString writeBusConfigurationWithoutActivation(const QString &folder);
