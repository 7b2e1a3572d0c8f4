#pragma once

#include "TaviKit/SystemAccess/Platform/TaviBookmarkPlatform.h"

// Bookmarks on a desktop without a sandbox. A bookmark is our own record of the item (a
// compact JSON object: its path; its identity, that is its device and inode numbers and,
// where the filesystem gives them, its birth time and its file handle with the inode's
// generation; and whether it was made with the security scope), and access needs no grant,
// so `startAccessing` always grants and `stopAccessing` has nothing to close.
//
// Resolving a record:
//   - its path names an item: that path (the user's file is the one at the path they chose,
//     also after an editor saved it as a new file renamed over the old one); stale when the
//     item's identity changed;
//   - else an entry of the recorded parent folder with the same identity (the item was
//     renamed in its folder): that path, stale. Device and inode alone are not enough: a
//     filesystem gives a deleted file's inode number to the next new file, which is another
//     file; the birth time or the handle's generation tells them apart (a record of an older
//     version, which has neither, is matched by device and inode as before and refreshed);
//   - else the item is gone: ENOENT. An item moved into another folder is not looked for.
// A record made without the security scope does not resolve with it (EPERM), so a caller
// falls back to resolving without it. Bytes that are no record fail with EINVAL, and so does
// a URL that is not a local file (a web address, an empty URL).
class TaviFileBookmarkPlatform final : public TaviBookmarkPlatform
{
public:
    QByteArray createBookmark(const QUrl &url, bool withSecurityScope) override;
    Resolution resolveBookmark(const QByteArray &bookmark, bool withSecurityScope) override;
    bool startAccessing(const QUrl &url) override;
    void stopAccessing(const QUrl &url) override;
};
