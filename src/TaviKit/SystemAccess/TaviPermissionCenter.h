#pragma once

#include "TaviKit/SystemAccess/TaviCodeSignatureStatus.h"
#include "TaviKit/SystemAccess/TaviProtectedFolderCategory.h"
#include "TaviKit/SystemAccess/TaviSystemPermissionKind.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// One place to ask the desktop about the privacy permissions a tool needs, and the rules
// for walking the user's folders without running into guarded ones. Keeps no state and
// takes no lock: every function may run on any thread at the same time.
//
// What this desktop lacks: there is no privacy database that grants or asks for access
// and no privacy panes to open, and programs carry no code signature. The checks answer
// from what the session does offer (see each function).
namespace TaviPermissionCenter {

// MARK: - Checks

// Whether assistive technologies are switched on for the session (the accessibility bus's
// status, false when it is absent). `prompt` is accepted for the callers' sake: no desktop
// here has a request to show, so it changes nothing.
bool isAccessibilityGranted(bool prompt);

// True in an X11 session (any client may read the screen), false otherwise.
bool isScreenRecordingGranted();

// How the full-disk-access probe opens and closes a file; tests record or refuse opens.
// An empty member means the C library's call (opened with O_CLOEXEC added).
struct FileOpener {
    std::function<int(const QByteArray &path, int flags)> open;
    std::function<void(int descriptor)> close;
};

// Tries to open guarded files, then guarded folders, and takes the first success as proof
// of access; true at the first descriptor (closed at once), false when none opens.
// In order, with H the normalised home folder:
//   files, read-only (flags 0): "/Library/Application Support/com.apple.TCC/TCC.db" (only
//   when `includeSystemTCCProbe`), H + "/Library/Safari/Bookmarks.plist",
//   H + "/Library/Messages/chat.db";
//   folders, read-only with O_DIRECTORY: H + "/Library/Mail", H + "/.Trash".
// A missing file counts as not readable. Nothing is read.
bool isFullDiskAccessGranted(const QString &homeDirectory, bool includeSystemTCCProbe,
                             const FileOpener &opener = {});

// MARK: - Code signatures

// Programs here carry no code signature: always `unknown`.
TaviCodeSignatureStatus codeSignatureStatus(const QUrl &program);

// A designated requirement's kind, from its text alone: trimmed (white space and line
// breaks) and tested in lower case; "certificate root", "certificate leaf" or "anchor
// apple" give `stableCertificate`, else "cdhash" gives `adHocCDHash`, else (or when blank)
// `unknown`. The payload keeps the trimmed text in its own case.
TaviCodeSignatureStatus classifyCodeRequirement(const QString &requirement);

// MARK: - Settings panes

// Receives the pane's URL (TaviSystemPermissionKinds::settingsURL).
using SettingsOpener = std::function<void(const QUrl &)>;

// Hands the kind's pane URL to `opener`. The desktop has no privacy panes of its own, so
// without an opener nothing opens.
void openSystemSettings(TaviSystemPermissionKind kind, const SettingsOpener &opener = {});

// MARK: - Protected folders

// A path in the form the rules compare: tilde expanded, made absolute, "." and ".."
// removed, no trailing slash except for the root "/" (TaviPathKey::forPath).
QString normalizedPath(const QString &path);

// Which kind of guarded location `path` lies in, from the texts alone (nothing is looked
// up on disk), first match wins:
//   a ".photoslibrary" package (any case) or anything inside one: photosLibrary;
//   a ".musiclibrary" or ".tvlibrary" package (any case) or inside one: mediaLibrary;
//   under home/Desktop, home/Documents, home/Downloads: desktop, documents, downloads;
//   under one of the guarded folders of home/Library: libraryAppData;
//   otherwise none.
// "Under" means equal to the folder or below it; the folder names are compared with case.
std::optional<TaviProtectedFolderCategory> classifyProtectedFolder(const QString &path, const QString &homeDirectory);

// Whether a walker rooted at `explicitRootPath` shall leave out the subfolder `path`, so
// that it does not enter a guarded folder that the user did not ask for:
//   1. with full disk access: never;
//   2. the root itself, and the folders on the way down to it: never;
//   3. a package ending in .photoslibrary, .musiclibrary or .tvlibrary (any case): skip;
//   4. home/Library, unless the root lies in it: skip;
//   5. when the root is the home folder or a folder above it (the root folder "/" lies
//      above every path): home/Desktop, home/Documents, home/Downloads, home/.Trash: skip;
//   6. a guarded folder of home/Library that does not hold the root: skip;
//   7. anything else: enter.
bool shouldSkipSubdirectoryToAvoidTCCPrompts(const QString &path, const QString &explicitRootPath,
                                             bool hasFullDiskAccess, const QString &homeDirectory);

// The guarded folders of the home folder's Library, relative to it, in the order the rules
// test them.
const QStringList &tccTrapLibrarySubpaths();

} // namespace TaviPermissionCenter
