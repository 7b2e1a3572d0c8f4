/*
 * Answers permission questions from what the session offers, and decides which folders a walk must
 * leave alone. The checks read the desktop session or the sandbox; code requirements are
 * classified by their text alone; opening settings maps a permission kind to a panel. The folder
 * rules normalise every path through TaviPathKey and then compare them purely as text with
 * `isUnder`, taking the user's folders from TaviXdgUserFolders for the normalised home, so both
 * sides of each comparison are in the same form.
 */
#include "TaviKit/SystemAccess/TaviPermissionCenter.h"

#include "TaviKit/SystemAccess/Platform/TaviDesktopSession.h"
#include "TaviKit/SystemAccess/Platform/TaviGnomeSettings.h"
#include "TaviKit/SystemAccess/Platform/TaviPathKey.h"
#include "TaviKit/SystemAccess/Platform/TaviXdgUserFolders.h"

#include <QStringList>

#include <utility>

namespace TaviPermissionCenter {

// MARK: - Checks

bool isAccessibilityGranted(bool)
{
    return TaviDesktopSession::isAccessibilityEnabled();
}

bool isScreenRecordingGranted()
{
    return TaviDesktopSession::isX11Session();
}

bool isFullDiskAccessGranted(const QString &homeDirectory, bool includeSystemTCCProbe)
{
    // The three-argument form does the work, so a given TaviSandbox can be judged without reading
    // the current one.
    return isFullDiskAccessGranted(homeDirectory, includeSystemTCCProbe, TaviSandbox::current());
}

bool isFullDiskAccessGranted(const QString &, bool, const TaviSandbox &sandbox)
{
    return sandbox.kind == TaviSandbox::Kind::none || sandbox.seesHostFilesystem;
}

// MARK: - Code signatures

TaviCodeSignatureStatus codeSignatureStatus(const QUrl &)
{
    return TaviCodeSignatureStatus::unknown();
}

TaviCodeSignatureStatus classifyCodeRequirement(const QString &requirement)
{
    const QString trimmed = requirement.trimmed();
    if (trimmed.isEmpty())
        return TaviCodeSignatureStatus::unknown();
    // Lower case without the locale (no Turkish dotless i).
    const QString lower = trimmed.toLower();
    // The certificate phrases are tested before "cdhash", so a requirement containing both
    // "certificate leaf" and "cdhash" is stableCertificate.
    for (const char *phrase : {"certificate root", "certificate leaf", "anchor apple"}) {
        if (lower.contains(QLatin1String(phrase)))
            return TaviCodeSignatureStatus::stableCertificate(trimmed);
    }
    if (lower.contains(QLatin1String("cdhash")))
        return TaviCodeSignatureStatus::adHocCDHash(trimmed);
    return TaviCodeSignatureStatus::unknown();
}

// MARK: - Settings panes

bool openSystemSettings(TaviSystemPermissionKind kind, const SettingsOpener &opener)
{
    const std::optional<TaviGnomeSettings::Panel> panel = TaviSystemPermissionKinds::settingsPanel(kind);
    if (!panel)
        return false;
    // An empty `opener` (the default `{}`) sends the request to GNOME Settings; a given one
    // returns nothing, so true is reported as soon as it has been handed the entry.
    if (!opener)
        return TaviGnomeSettings::openPanel(panel->id);
    opener(panel->desktopEntry);
    return true;
}

// MARK: - Protected folders

QString normalizedPath(const QString &path)
{
    return TaviPathKey::forPath(path);
}

const QStringList &tccTrapLibrarySubpaths()
{
    // Built once, on the first call (the language makes that initialisation thread-safe); the
    // returned reference stays valid for the rest of the process.
    static const QStringList subpaths{
        QStringLiteral("Accounts"),
        QStringLiteral("Application Support/AddressBook"),
        QStringLiteral("Application Support/CallHistoryDB"),
        QStringLiteral("Application Support/MobileSync"),
        QStringLiteral("Application Support/com.apple.TCC"),
        QStringLiteral("Biome"),
        QStringLiteral("Calendars"),
        QStringLiteral("CloudStorage"),
        QStringLiteral("Contacts"),
        QStringLiteral("Containers"),
        QStringLiteral("Cookies"),
        QStringLiteral("Group Containers"),
        QStringLiteral("HomeKit"),
        QStringLiteral("Mail"),
        QStringLiteral("Messages"),
        QStringLiteral("Mobile Documents"),
        QStringLiteral("PersonalizationPortrait"),
        QStringLiteral("Reminders"),
        QStringLiteral("Safari"),
        QStringLiteral("Suggestions"),
    };
    return subpaths;
}

// X is under Y: equal, or below it. Every normalised path lies under the root folder.
static bool isUnder(const QString &x, const QString &y)
{
    if (y == QLatin1String("/"))
        return x.startsWith(QLatin1Char('/'));
    // The slash test keeps a sibling with a longer name out: "/home/ab" is not under "/home/a",
    // while "/home/a/b" is.
    return x == y || (x.startsWith(y) && x.size() > y.size() && x.at(y.size()) == QLatin1Char('/'));
}

// `home` + "/" + name. For a home folder that is the root folder this begins with two
// slashes and so matches no normalised path.
static QString below(const QString &home, const QString &name)
{
    return home + QLatin1Char('/') + name;
}

static bool inPackage(const QString &lower, const char *suffix)
{
    const QLatin1String end(suffix);
    // A suffix followed by a slash also matches, so "/x/a.photoslibrary/db" counts as inside the
    // package and "/x/a.photoslibrary2" does not.
    return lower.endsWith(end) || lower.contains(end + QLatin1Char('/'));
}

std::optional<TaviProtectedFolderCategory> classifyProtectedFolder(const QString &path, const QString &homeDirectory)
{
    const QString p = normalizedPath(path);
    const QString h = normalizedPath(homeDirectory);
    const QString lower = p.toLower();
    // The package tests run before the user folders, so a ".photoslibrary" inside Documents is
    // photosLibrary, not documents.
    if (inPackage(lower, ".photoslibrary"))
        return TaviProtectedFolderCategory::photosLibrary;
    if (inPackage(lower, ".musiclibrary") || inPackage(lower, ".tvlibrary"))
        return TaviProtectedFolderCategory::mediaLibrary;
    const TaviXdgUserFolders user = TaviXdgUserFolders::forHome(h);
    const std::pair<const QString &, TaviProtectedFolderCategory> named[] = {
        {user.desktop, TaviProtectedFolderCategory::desktop},
        {user.documents, TaviProtectedFolderCategory::documents},
        {user.downloads, TaviProtectedFolderCategory::downloads},
    };
    for (const auto &[folder, category] : named) {
        // The empty check is needed: with an empty folder, `isUnder` would find every absolute
        // path under it, since each starts with "" followed by a slash.
        if (!folder.isEmpty() && isUnder(p, folder))
            return category;
    }
    const QString library = below(h, QStringLiteral("Library"));
    // Home "/home/u": "/home/u/Library/Mail/x" gives libraryAppData, while
    // "/home/u/Library/Caches" matches no subpath and gives none.
    if (isUnder(p, library)) {
        for (const QString &subpath : tccTrapLibrarySubpaths()) {
            if (isUnder(p, library + QLatin1Char('/') + subpath))
                return TaviProtectedFolderCategory::libraryAppData;
        }
    }
    return std::nullopt;
}

bool shouldSkipSubdirectoryToAvoidTCCPrompts(const QString &path, const QString &explicitRootPath,
                                             bool hasFullDiskAccess, const QString &homeDirectory)
{
    if (hasFullDiskAccess)
        return false;
    const QString p = normalizedPath(path);
    const QString r = normalizedPath(explicitRootPath);
    const QString h = normalizedPath(homeDirectory);
    // A folder on the way down to the root must be entered: with root "/home/u/Documents/proj",
    // "/home/u/Documents" is not skipped although it is guarded.
    if (p == r || isUnder(r, p))
        return false;
    const QString lower = p.toLower();
    // Only the package itself is tested, because its contents are reached only through it or from
    // a root inside it.
    for (const char *suffix : {".photoslibrary", ".musiclibrary", ".tvlibrary"}) {
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    }
    const QString library = below(h, QStringLiteral("Library"));
    // With home "/home/u" and root "/home/u", "/home/u/Library" is skipped; with root
    // "/home/u/Library/Mail", step 2 has already kept it.
    if (!isUnder(r, library) && p == library)
        return true;
    const TaviXdgUserFolders user = TaviXdgUserFolders::forHome(h);
    for (const QString &guarded : {user.desktop, user.documents, user.downloads, user.trash, below(h, QStringLiteral(".Trash"))}) {
        // With home "/home/u" and root "/home/u", "/home/u/Downloads" is skipped, while
        // "/home/u/Music" falls through to the later rules.
        if (!guarded.isEmpty() && p == guarded && isUnder(guarded, r))
            return true;
    }
    if (isUnder(p, library)) {
        for (const QString &subpath : tccTrapLibrarySubpaths()) {
            const QString guarded = library + QLatin1Char('/') + subpath;
            // With root "/home/u/Library", "/home/u/Library/Messages" is skipped, and
            // "/home/u/Library/Caches" is entered because it is not in the list.
            if (p == guarded && !isUnder(r, guarded))
                return true;
        }
    }
    return false;
}

} // namespace TaviPermissionCenter
