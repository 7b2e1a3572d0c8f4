#pragma once

#include <QString>

// The running application's name for people: its display name (a GUI application's
// applicationDisplayName), else its application name, else the process name, each trimmed;
// `fallback` unchanged when all are blank. Headless programs get the same answer as the GUI
// without linking Qt Gui.
QString taviResolvedCurrentAppName(const QString &fallback);
