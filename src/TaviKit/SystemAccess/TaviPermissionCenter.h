#pragma once

#include "TaviKit/SystemAccess/Platform/TaviSandbox.h"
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
// What this desktop lacks: there is no privacy database that grants or asks for access to
// the user's files (only an application sandbox limits them), the settings have panels for
// a few permissions only, and programs carry no code signature. The checks answer from what
// the session does offer (see each function).
namespace TaviPermissionCenter {

// MARK: - Checks

// Whether assistive technologies are switched on for the session (the accessibility bus's
// status, false when it is absent). `prompt` is accepted for the callers' sake: no desktop
// here has a request to show, so it changes nothing.
bool isAccessibilityGranted(bool prompt);

// True in an X11 session (any client may read the screen), false otherwise.
bool isScreenRecordingGranted();

// Whether this program may open every file the user may: true outside an application
// sandbox (nothing here guards the user's folders from the user's own programs); inside a
// Flatpak or Snap, whether the sandbox shows it the whole filesystem (TaviSandbox). Nothing is
// opened. `homeDirectory` and `includeSystemTCCProbe` are kept for the callers' sake: they
// change nothing here.
bool isFullDiskAccessGranted(const QString &homeDirectory, bool includeSystemTCCProbe);
bool isFullDiskAccessGranted(const QString &homeDirectory, bool includeSystemTCCProbe, const TaviSandbox &sandbox);

// MARK: - Code signatures

// Programs here carry no code signature: always `unknown`.
TaviCodeSignatureStatus codeSignatureStatus(const QUrl &program);

// A designated requirement's kind, from its text alone: trimmed (white space and line
// breaks) and tested in lower case; "certificate root", "certificate leaf" or "anchor
// apple" give `stableCertificate`, else "cdhash" gives `adHocCDHash`, else (or when blank)
// `unknown`. The payload keeps the trimmed text in its own case.
TaviCodeSignatureStatus classifyCodeRequirement(const QString &requirement);

// MARK: - Settings panes

// Receives the panel's desktop entry (TaviSystemPermissionKinds::settingsURL).
using SettingsOpener = std::function<void(const QUrl &)>;

// Opens the desktop's settings panel for the kind (TaviSystemPermissionKinds::settingsPanel):
// hands its desktop entry to `opener` when there is one, else asks GNOME Settings to show it.
// False when no panel exists for the kind on this desktop (nothing opens then: the caller
// says so) or GNOME Settings could not be reached.
bool openSystemSettings(TaviSystemPermissionKind kind, const SettingsOpener &opener = {});

// MARK: - Protected folders

// A path in the form the rules compare: tilde expanded, made absolute, "." and ".."
// removed, no trailing slash except for the root "/" (TaviPathKey::forPath).
QString normalizedPath(const QString &path);

// Which kind of guarded location `path` lies in, from the texts alone (no path is looked up
// on disk; the user's folder names are read from user-dirs.dirs, see TaviXdgUserFolders),
// first match wins:
//   a ".photoslibrary" package (any case) or anything inside one: photosLibrary;
//   a ".musiclibrary" or ".tvlibrary" package (any case) or inside one: mediaLibrary;
//   under the user's desktop, documents or downloads folder as the desktop names them
//   (home/Desktop, home/Documents, home/Downloads unless renamed, "~/Masaüstü" in Turkish):
//   desktop, documents, downloads;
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
//   5. the user's desktop, documents and downloads folders, the trash (the XDG trash and
//      home/.Trash) when the root lies above them (the root folder "/" lies above every
//      path): skip;
//   6. a guarded folder of home/Library that does not hold the root: skip;
//   7. anything else: enter.
bool shouldSkipSubdirectoryToAvoidTCCPrompts(const QString &path, const QString &explicitRootPath,
                                             bool hasFullDiskAccess, const QString &homeDirectory);

// The guarded folders of the home folder's Library, relative to it, in the order the rules
// test them.
const QStringList &tccTrapLibrarySubpaths();

} // namespace TaviPermissionCenter
