#pragma once

#include "TaviKit/SystemAccess/Platform/TaviBookmarkPlatform.h"

// Bookmarks on a desktop without a sandbox. A bookmark is our own record of the item (a
// compact JSON object: its path, device and inode numbers, and whether it was made with the
// security scope), and access needs no grant, so `startAccessing` always grants and
// `stopAccessing` has nothing to close.
//
// Resolving a record:
//   - its path names an item: that path; stale when the item's device or inode changed
//     (the file was replaced);
//   - else an entry of the recorded parent folder with the same device and inode (the item
//     was renamed in its folder): that path, stale;
//   - else the item is gone: ENOENT.
// A record made without the security scope does not resolve with it (EPERM), so a caller
// falls back to resolving without it. Bytes that are no record fail with EINVAL.
class TaviFileBookmarkPlatform final : public TaviBookmarkPlatform
{
public:
    QByteArray createBookmark(const QUrl &url, bool withSecurityScope) override;
    Resolution resolveBookmark(const QByteArray &bookmark, bool withSecurityScope) override;
    bool startAccessing(const QUrl &url) override;
    void stopAccessing(const QUrl &url) override;
};
