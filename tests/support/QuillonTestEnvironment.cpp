/*
 * Points HOME and the XDG data, config and cache variables at folders under root(), creating the
 * folders. On destruction each variable goes back to its saved value, or is unset if it was unset
 * before.
 */
#include "QuillonTestEnvironment.h"

#include <QDir>
#include <QtGlobal>

static const char *const kVariables[4] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};

QuillonTestEnvironment::QuillonTestEnvironment()
{
    for (int i = 0; i < 4; ++i) {
        // Whether a variable is set is kept apart from its value, so a variable that was set but
        // empty is restored as empty rather than removed.
        m_had[i] = qEnvironmentVariableIsSet(kVariables[i]);
        m_saved[i] = qgetenv(kVariables[i]);
    }
    const QString values[4] = {home(), dataHome(), configHome(), root() + QStringLiteral("/home/.cache")};
    for (int i = 0; i < 4; ++i) {
        QDir().mkpath(values[i]);
        qputenv(kVariables[i], values[i].toLocal8Bit());
    }
}

QuillonTestEnvironment::~QuillonTestEnvironment()
{
    for (int i = 0; i < 4; ++i) {
        if (m_had[i])
            qputenv(kVariables[i], m_saved[i]);
        else
            qunsetenv(kVariables[i]);
    }
}

QString QuillonTestEnvironment::home() const { return root() + QStringLiteral("/home"); }
QString QuillonTestEnvironment::dataHome() const { return root() + QStringLiteral("/home/.local/share"); }
QString QuillonTestEnvironment::configHome() const { return root() + QStringLiteral("/home/.config"); }
