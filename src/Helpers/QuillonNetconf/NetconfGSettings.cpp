/*
 * Reads and writes GNOME's proxy settings by running gsettings as a child process. run() is the
 * one path to the tool: it refuses an in-memory backend, finds the executable, waits with the
 * configured timeout and turns each failure into a thrown Failure with an exit code. read() parses
 * one list-recursively dump of the main schema and its children into a State. Each setter goes
 * through set(), which writes one key and then reads it back, so a change counts only once the
 * store reports it.
 */
#include "Helpers/QuillonNetconf/NetconfGSettings.h"

#include "Helpers/QuillonNetconf/NetconfGVariantText.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// The child schemas add ".socks", ".http" and so on to this name, and read() tells main-schema
// lines from child lines by exact comparison with it.
const QString kSchema = QStringLiteral("org.gnome.system.proxy");

// Because it is [[noreturn]], the checks that call it need no else branch after the call.
[[noreturn]] void fail(int code, const QString &message)
{
    throw NetconfGSettings::Failure{code, message};
}

} // namespace

// Lets read() and callers treat the four kinds in one loop; the return after the switch only
// covers values outside the enum.
NetconfGSettings::Endpoint &NetconfGSettings::State::endpoint(Kind kind)
{
    switch (kind) {
    case Kind::Socks: return socks;
    case Kind::Http: return http;
    case Kind::Https: return https;
    case Kind::Ftp: return ftp;
    }
    return socks;
}

const NetconfGSettings::Endpoint &NetconfGSettings::State::endpoint(Kind kind) const
{
    return const_cast<State *>(this)->endpoint(kind);
}

NetconfGSettings::NetconfGSettings(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

QString NetconfGSettings::schemaFor(Kind kind)
{
    switch (kind) {
    case Kind::Socks: return kSchema + QStringLiteral(".socks");
    case Kind::Http: return kSchema + QStringLiteral(".http");
    case Kind::Https: return kSchema + QStringLiteral(".https");
    case Kind::Ftp: return kSchema + QStringLiteral(".ftp");
    }
    return kSchema;
}

QString NetconfGSettings::run(const QStringList &arguments) const
{
    // GSettings silently keeps values in memory when no real backend (dconf, keyfile) can be
    // loaded; a proxy switched there would change nothing, so that counts as unavailable.
    if (qEnvironmentVariable("GSETTINGS_BACKEND") == QLatin1String("memory"))
        fail(kExitUnavailable, QStringLiteral("no GNOME settings backend is available "
                                              "(GSettings would keep the proxy settings only in memory)"));

    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        fail(kExitUnavailable, QStringLiteral("GNOME proxy settings are not available (gsettings was not found)"));

    QProcess process;
    process.setProgram(gsettings);
    process.setArguments(arguments);
    // Input comes from the null device, so a gsettings that reads input gets end of file instead
    // of blocking until the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(m_timeoutMs))
        fail(kExitUnavailable, QStringLiteral("GNOME proxy settings are not available (gsettings could not be started)"));
    // The child is killed and given up to one more second to exit before the failure is thrown.
    if (!process.waitForFinished(m_timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        fail(kExitCommandFailed, QStringLiteral("gsettings did not answer within %1 ms").arg(m_timeoutMs));
    }
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // These warnings are checked before the exit status and even on exit 0, since gsettings can
    // succeed while storing nothing.
    if (err.contains(QLatin1String("'memory' GSettings backend")) || err.contains(QLatin1String("Can't find module")))
        fail(kExitUnavailable, QStringLiteral("no GNOME settings backend is available: ") + err.trimmed());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // A missing schema reports kExitUnavailable (3) rather than kExitCommandFailed (5).
        if (err.contains(QLatin1String("No such schema")) || err.contains(QLatin1String("No schemas installed")))
            fail(kExitUnavailable, QStringLiteral("GNOME proxy settings are not available (schema %1 is not installed)").arg(kSchema));
        fail(kExitCommandFailed, QStringLiteral("gsettings failed: ") + err.trimmed());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

NetconfGSettings::State NetconfGSettings::read() const
{
    const QString out = run({QStringLiteral("list-recursively"), kSchema});
    State state;
    const auto lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // "<schema> <key> <value>"; neither the schema nor the key holds a space.
        const qsizetype s1 = line.indexOf(QLatin1Char(' '));
        const qsizetype s2 = s1 < 0 ? -1 : line.indexOf(QLatin1Char(' '), s1 + 1);
        if (s2 < 0)
            continue;
        const QString schema = line.left(s1);
        const QString key = line.mid(s1 + 1, s2 - s1 - 1);
        const QString value = line.mid(s2 + 1);
        // Other keys of the main schema are ignored; a value that does not parse leaves an empty
        // string or list.
        if (schema == kSchema) {
            if (key == QLatin1String("mode"))
                state.mode = NetconfGVariantText::parseString(value).value_or(QString());
            else if (key == QLatin1String("ignore-hosts"))
                state.ignoreHosts = NetconfGVariantText::parseStringArray(value).value_or(QStringList());
            continue;
        }
        // Each child schema matches at most one kind, e.g. "org.gnome.system.proxy.socks port
        // 9050" sets socks.port to 9050; an unparsable port becomes 0.
        for (Kind kind : {Kind::Socks, Kind::Http, Kind::Https, Kind::Ftp}) {
            if (schema != schemaFor(kind))
                continue;
            if (key == QLatin1String("host"))
                state.endpoint(kind).host = NetconfGVariantText::parseString(value).value_or(QString());
            else if (key == QLatin1String("port"))
                state.endpoint(kind).port = int(NetconfGVariantText::parseInteger(value).value_or(0));
        }
    }
    // An empty mode covers both a missing key and a value that is not a string literal, and counts
    // as unavailable, not as "none".
    if (state.mode.isEmpty())
        fail(kExitUnavailable, QStringLiteral("GNOME proxy settings are not available (no proxy mode in schema %1)").arg(kSchema));
    return state;
}

void NetconfGSettings::set(const QString &schema, const QString &key, const QString &gvariantText) const
{
    run({QStringLiteral("set"), schema, key, gvariantText});
    // gsettings exits 0 even when the settings store does not take the change (dconf without
    // a session bus, or one that cannot write its database, only warns), so every value is
    // read back before the change counts.
    const QString stored = run({QStringLiteral("get"), schema, key}).trimmed();
    // Compared by value, not by text, because the read-back form can differ from the written one,
    // e.g. "@as []" against "[]".
    if (!NetconfGVariantText::sameValue(stored, gvariantText))
        fail(kExitCommandFailed, QStringLiteral("the GNOME settings did not take the change of %1 %2 to %3 (it still reads %4)")
                                     .arg(schema, key, gvariantText, stored));
}

void NetconfGSettings::setMode(const QString &mode) const
{
    set(kSchema, QStringLiteral("mode"), NetconfGVariantText::quoteString(mode));
}

// Host and port are each written and read back on their own, so a failed port write leaves the new
// host stored.
void NetconfGSettings::setEndpoint(Kind kind, const Endpoint &endpoint) const
{
    set(schemaFor(kind), QStringLiteral("host"), NetconfGVariantText::quoteString(endpoint.host));
    set(schemaFor(kind), QStringLiteral("port"), QString::number(endpoint.port));
}

void NetconfGSettings::setHost(Kind kind, const QString &host) const
{
    set(schemaFor(kind), QStringLiteral("host"), NetconfGVariantText::quoteString(host));
}

void NetconfGSettings::setIgnoreHosts(const QStringList &hosts) const
{
    set(kSchema, QStringLiteral("ignore-hosts"), NetconfGVariantText::formatStringArray(hosts));
}
