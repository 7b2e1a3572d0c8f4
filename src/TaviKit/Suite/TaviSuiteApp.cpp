/*
 * Keeps the suite registry as one constant table indexed by enum value, with compile-time checks
 * that the table order matches the enum and that no raw name repeats. A lookup by value is
 * therefore a direct index, and a lookup by name is a linear scan. The raw name drives every
 * derived identifier: the bundle identifier, the ".app" folder, the desktop entry file and the
 * session-bus name. Installation is found on disk and running state on the session bus, and launch
 * uses the running state to choose between a bus activation call and starting the installed
 * program. Command-line programs are searched afresh on each call from a per-tool list of names.
 */
#include "TaviKit/Suite/TaviSuiteApp.h"

#include "TaviKit/Utilities/TaviBinaryLocator.h"
#include "TaviKit/Platform/TaviPlatformPaths.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <array>
#include <string_view>

namespace {

// One registry entry; both strings are static literals, so the pointers stay valid for the
// program's life and are turned into QString only when asked for.
struct Row
{
    // Must equal the row's position in kRows, which rowsAreInDeclarationOrder enforces at compile
    // time.
    TaviSuiteApp::Value value;
    // Product name, matched exactly and case-sensitively by fromRaw; its lower-cased form is the
    // part used in identifiers and file names.
    const char *raw;
    const char *symbol;
};

// The whole registry in declaration order. The rows at positions 0-2, 6-8,
// 10, 20, 28, 30, 31 and 49 are the tools other parts of the kit name; the
// other 38 are further tools of the suite.
constexpr std::array<Row, TaviSuiteApp::count> kRows{{
    {TaviSuiteApp::straken, "Straken", "xmark.octagon.fill"},
    {TaviSuiteApp::pellucid, "Pellucid", "memorychip.fill"},
    {TaviSuiteApp::verrine, "Verrine", "waveform.path.ecg"},
    {TaviSuiteApp::ambrel, "Ambrel", "bolt.batteryblock.fill"},
    {TaviSuiteApp::murmeran, "Murmeran", "mic.fill"},
    {TaviSuiteApp::snarewick, "Snarewick", "network"},
    {TaviSuiteApp::harrowin, "Harrowin", "timer"},
    {TaviSuiteApp::gallivor, "Gallivor", "checklist.checked"},
    {TaviSuiteApp::felspar, "Felspar", "paperplane.fill"},
    {TaviSuiteApp::lintelby, "Lintelby", "rectangle.topthird.inset.filled"},
    {TaviSuiteApp::brannock, "Brannock", "arrow.down.circle.fill"},
    {TaviSuiteApp::fetchwold, "Fetchwold", "square.and.arrow.down.fill"},
    {TaviSuiteApp::marrowell, "Marrowell", "play.rectangle.fill"},
    {TaviSuiteApp::ferrowby, "Ferrowby", "externaldrive.connected.to.line.below"},
    {TaviSuiteApp::dunmantle, "Dunmantle", "shield.checkered"},
    {TaviSuiteApp::workenby, "Workenby", "gearshape.2.fill"},
    {TaviSuiteApp::seekhallow, "Seekhallow", "magnifyingglass"},
    {TaviSuiteApp::readmoor, "Readmoor", "book.fill"},
    {TaviSuiteApp::audrith, "Audrith", "waveform"},
    {TaviSuiteApp::chalkmere, "Chalkmere", "scribble.variable"},
    {TaviSuiteApp::quillon, "Quillon", "shield.lefthalf.filled"},
    {TaviSuiteApp::drafwell, "Drafwell", "paintbrush.pointed.fill"},
    {TaviSuiteApp::linkhaven, "Linkhaven", "iphone.and.arrow.forward"},
    {TaviSuiteApp::mailroth, "Mailroth", "envelope.fill"},
    {TaviSuiteApp::datheran, "Datheran", "cylinder.split.1x2.fill"},
    {TaviSuiteApp::hostwick, "Hostwick", "server.rack"},
    {TaviSuiteApp::vaultrin, "Vaultrin", "lock.rectangle.stack.fill"},
    {TaviSuiteApp::kegmoor, "Kegmoor", "shippingbox.fill"},
    {TaviSuiteApp::ondrel, "Ondrel", "music.note.list"},
    {TaviSuiteApp::branchel, "Branchel", "arrow.triangle.branch"},
    {TaviSuiteApp::cassivel, "Cassivel", "slider.horizontal.3"},
    {TaviSuiteApp::carrowen, "Carrowen", "brain.head.profile"},
    {TaviSuiteApp::diskarran, "Diskarran", "internaldrive.fill"},
    {TaviSuiteApp::cellwyn, "Cellwyn", "tablecells.fill"},
    {TaviSuiteApp::wardholt, "Wardholt", "flame.fill"},
    {TaviSuiteApp::pixamber, "Pixamber", "photo.fill"},
    {TaviSuiteApp::handrel, "Handrel", "candybarphone"},
    {TaviSuiteApp::retriven, "Retriven", "arrow.counterclockwise.circle.fill"},
    {TaviSuiteApp::veilmark, "Veilmark", "lock.shield.fill"},
    {TaviSuiteApp::foldwright, "Foldwright", "folder.fill"},
    {TaviSuiteApp::archevel, "Archevel", "clock.arrow.circlepath"},
    {TaviSuiteApp::virelle, "Virelle", "desktopcomputer"},
    {TaviSuiteApp::glimroth, "Glimroth", "sparkles"},
    {TaviSuiteApp::notewick, "Notewick", "note.text"},
    {TaviSuiteApp::lanternel, "Lanternel", "lightbulb.fill"},
    {TaviSuiteApp::tessaline, "Tessaline", "square.grid.3x3.fill"},
    {TaviSuiteApp::orrivane, "Orrivane", "calendar"},
    {TaviSuiteApp::palimond, "Palimond", "doc.on.clipboard.fill"},
    {TaviSuiteApp::thistlewain, "Thistlewain", "leaf.fill"},
    {TaviSuiteApp::sorrelin, "Sorrelin", "bubble.left.and.bubble.right.fill"},
}};

// Fails the build if any row sits at a position other than its enum value; for example, swapping
// the Straken and Pellucid rows puts value 1 at index 0. row() relies on this to index without
// searching.
constexpr bool rowsAreInDeclarationOrder()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<std::size_t>(kRows[i].value) != i)
            return false;
    return true;
}
static_assert(rowsAreInDeclarationOrder());

// Compares all 50 names pairwise (1225 pairs) at compile time. A duplicate would make fromRaw
// return only the earlier row and would give two tools one bundle identifier.
constexpr bool rawValuesAreDistinct()
{
    for (std::size_t i = 0; i < kRows.size(); ++i)
        for (std::size_t j = i + 1; j < kRows.size(); ++j)
            if (std::string_view(kRows[i].raw) == std::string_view(kRows[j].raw))
                return false;
    return true;
}
static_assert(rawValuesAreDistinct());

// Direct index by enum value, valid for every declared value because the table has exactly count
// rows in declaration order.
const Row &row(TaviSuiteApp app)
{
    return kRows[static_cast<std::size_t>(app.value())];
}

bool isDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

// $XDG_DATA_HOME first, then $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
QStringList desktopEntryDirectories()
{
    // The first folder is the kit's own application data place, searched before any system data
    // folder, so a per-user entry wins over a system-wide one.
    QStringList dirs{TaviPlatformPaths::applicationSupportDirectory() + QStringLiteral("/applications")};
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty pieces and relative paths are dropped, and each kept path is normalised; for example,
    // "/opt/share/:share:/usr/share" adds "/opt/share/applications" and "/usr/share/applications"
    // after the first folder.
    for (const QString &d : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d))
            dirs.append(QDir::cleanPath(d) + QStringLiteral("/applications"));
    return dirs;
}

} // namespace

QString TaviSuiteApp::rawValue() const
{
    return QString::fromLatin1(row(*this).raw);
}

QString TaviSuiteApp::lowercasedRawValue() const
{
    return rawValue().toLower();
}

std::optional<TaviSuiteApp> TaviSuiteApp::fromRaw(const QString &raw)
{
    // Linear scan in table order; "quillon" finds nothing because the match is exact.
    for (const Row &r : kRows)
        if (raw == QLatin1String(r.raw))
            return TaviSuiteApp(r.value);
    return std::nullopt;
}

QList<TaviSuiteApp> TaviSuiteApp::allCases()
{
    QList<TaviSuiteApp> all;
    // Reserving count entries fills the list in one allocation; the order is the table's, which
    // equals the enum's.
    all.reserve(count);
    for (const Row &r : kRows)
        all.append(TaviSuiteApp(r.value));
    return all;
}

QString TaviSuiteApp::bundleIdentifier() const
{
    // For example, Quillon gives "com.brimstead.quillon".
    return QStringLiteral("com.brimstead.") + lowercasedRawValue();
}

QString TaviSuiteApp::symbolName() const
{
    return QString::fromLatin1(row(*this).symbol);
}

std::optional<QString> TaviSuiteApp::installedURL() const
{
    // The per-user folder is tried before the system-wide one, and only a folder counts, so a
    // plain file named "Quillon.app" is passed over.
    const QString bundle = rawValue() + QStringLiteral(".app");
    const QString candidates[] = {
        TaviPlatformPaths::homeDirectory() + QStringLiteral("/Applications/") + bundle,
        QStringLiteral("/Applications/") + bundle,
    };
    for (const QString &c : candidates)
        if (isDirectory(c))
            return c;
    // Desktop entries are named after the bundle identifier, for example
    // "com.brimstead.quillon.desktop", and must be regular files; the first folder in
    // desktopEntryDirectories order that holds one wins.
    const QString entry = bundleIdentifier() + QStringLiteral(".desktop");
    for (const QString &dir : desktopEntryDirectories()) {
        const QString path = dir + QLatin1Char('/') + entry;
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

bool TaviSuiteApp::isRunning() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus or its bus interface there is nothing to ask, so the tool is reported
    // as not running.
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(bundleIdentifier()).value();
}

bool TaviSuiteApp::launch() const
{
    if (isRunning()) {
        // The freedesktop activation call of the running instance; its answer
        // is not awaited, as the instance may be busy.
        QString path = QLatin1Char('/') + bundleIdentifier();
        // The object path is the bundle identifier with dots turned into slashes, so
        // "/com.brimstead.quillon" becomes "/com/brimstead/quillon".
        path.replace(QLatin1Char('.'), QLatin1Char('/'));
        QDBusMessage activate = QDBusMessage::createMethodCall(bundleIdentifier(), path,
                                                               QStringLiteral("org.freedesktop.Application"),
                                                               QStringLiteral("Activate"));
        // Activate takes one dictionary of platform data; an empty map is sent.
        activate.setArguments({QVariantMap()});
        QDBusConnection::sessionBus().send(activate);
        // True here means only that the activation call was issued; no reply is read.
        return true;
    }
    return openInstalled(true);
}

bool TaviSuiteApp::openInstalled(bool activates) const
{
    const auto installed = installedURL();
    if (!installed)
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tokens are stripped only for a start without activation, and only from this copied
    // environment, so the caller's own environment is left untouched.
    if (!activates) {
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    }
    // A desktop entry needs a launcher to read its Exec line; otherwise the path is an application
    // folder whose program is started directly.
    if (installed->endsWith(QStringLiteral(".desktop"))) {
        // gio resolves the entry's Exec line and returns once it has spawned
        // the program; a failed spawn ends with a non-zero status.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        // Without gio on the PATH a desktop entry cannot be started, so this counts as failure.
        if (gio.isEmpty())
            return false;
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(gio, {QStringLiteral("launch"), *installed});
        // Waits at most ten seconds; on timeout the child is killed and reaped before failure is
        // reported, so no gio process outlives the call.
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // The program inside the folder is "Contents/MacOS/" plus the raw name, for example
    // "Quillon.app/Contents/MacOS/Quillon", and it must be an executable regular file.
    const QString executable = *installed + QStringLiteral("/Contents/MacOS/") + rawValue();
    const QFileInfo info(executable);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QProcess process;
    process.setProgram(executable);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Detached start: the tool keeps running after this QProcess object is destroyed, and the
    // result only says whether the process could be started.
    return process.startDetached();
}

QStringList TaviSuiteApp::cliBinaryNames() const
{
    const QString lower = lowercasedRawValue();
    // Fetchwold tries "fwld", then "fetchwold-cli", then "fetchwold". Virelle tries its plain name
    // before the "-cli" one. Every other tool tries "<name>-cli" before "<name>".
    switch (m_value) {
    case fetchwold:
        return {QStringLiteral("fwld"), lower + QStringLiteral("-cli"), lower};
    case virelle:
        return {lower, lower + QStringLiteral("-cli")};
    default:
        return {lower + QStringLiteral("-cli"), lower};
    }
}

std::optional<QString> TaviSuiteApp::cliExecutableURL(const QStringList &extraSearchDirectories) const
{
    QStringList places = extraSearchDirectories;
    const auto installed = installedURL();
    // A desktop entry is a file, not a folder, so only an application folder adds its three inner
    // folders to the search.
    if (installed && isDirectory(*installed)) {
        places << *installed + QStringLiteral("/Contents/MacOS") << *installed + QStringLiteral("/Contents/Helpers")
               << *installed + QStringLiteral("/Contents/Resources/bin");
    }
    places << TaviPlatformPaths::homeDirectory() + QStringLiteral("/.local/bin");
    const QStringList names = cliBinaryNames();
    // Places form the outer loop: every name is tried in one place before moving on, so an earlier
    // folder wins even when it holds only a later name.
    for (const QString &place : std::as_const(places)) {
        for (const QString &name : names) {
            const QFileInfo candidate(place + QLatin1Char('/') + name);
            if (candidate.isFile() && candidate.isExecutable())
                return candidate.absoluteFilePath();
        }
    }
    // The executable locator is asked only when no place holds a match, again name by name in
    // cliBinaryNames order.
    for (const QString &name : names)
        if (const auto found = TaviBinaryLocator::locate(name))
            return found;
    return std::nullopt;
}

size_t qHash(TaviSuiteApp app, size_t seed) noexcept
{
    // Hashes the enum's integer value, consistent with equality, which compares the same value
    // through the conversion to Value.
    return qHash(static_cast<int>(app.value()), seed);
}
