/*
 * Tells whether this process runs in a Flatpak or a Snap, and whether that sandbox shows it the
 * whole host filesystem, reading only small metadata files. detect checks for a Flatpak first, by
 * the presence of ".flatpak-info" below root, then for a Snap by its environment variables.
 * current is detect on this process's environment and "/".
 */
#include "TaviKit/SystemAccess/Platform/TaviSandbox.h"

#include <QFile>
#include <QStringList>

namespace {

// The value of `key` in the [Context] group of a keyfile, or none.
QString contextValue(const QByteArray &keyfile, const QString &key)
{
    // Every group header resets the flag, so only lines up to the next header are tried; the first
    // line with the key wins.
    bool inContext = false;
    for (const QByteArray &raw : keyfile.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inContext = line == QLatin1String("[Context]");
            continue;
        }
        if (inContext && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}

bool flatpakSeesHost(const QByteArray &info)
{
    // Entries apply in order and the last "host" or "!host" decides. "host;!host" gives false,
    // while "home;host:ro" gives true because section drops the ":ro" suffix.
    bool host = false;
    for (const QString &entry : contextValue(info, QStringLiteral("filesystems")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("host"))
            host = true;
        else if (name == QLatin1String("!host"))
            host = false;
    }
    return host;
}

bool snapIsUnconfined(const QByteArray &snapYaml)
{
    for (const QByteArray &raw : snapYaml.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (!line.startsWith(QLatin1String("confinement:")))
            continue;
        // 12 is the length of "confinement:". Only the first such line counts. A value in double
        // or single quotes loses its first and last character.
        QString value = line.mid(12).trimmed();
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        return value == QLatin1String("classic") || value == QLatin1String("devmode");
    }
    return false; // strict is the default
}

QByteArray readSmall(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most one megabyte is read. A missing or unreadable file gives empty bytes, which both
    // parsers read as no host access.
    return file.read(1024 * 1024);
}

} // namespace

TaviSandbox TaviSandbox::current()
{
    return detect(QProcessEnvironment::systemEnvironment(), QStringLiteral("/"));
}

TaviSandbox TaviSandbox::detect(const QProcessEnvironment &environment, const QString &root)
{
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (QFile::exists(base + QStringLiteral(".flatpak-info")))
        return {Kind::flatpak, flatpakSeesHost(readSmall(base + QStringLiteral(".flatpak-info")))};
    const QString snap = environment.value(QStringLiteral("SNAP"));
    // A Snap needs both variables non-empty; otherwise the result is Kind::none with
    // seesHostFilesystem false.
    if (!snap.isEmpty() && !environment.value(QStringLiteral("SNAP_NAME")).isEmpty())
        return {Kind::snap, snapIsUnconfined(readSmall(snap + QStringLiteral("/meta/snap.yaml")))};
    return {};
}
