#pragma once

#include <QByteArray>
#include <QUrl>

// The platform steps of the security-scoped bookmark store: making a bookmark of a
// location, resolving one, and opening and closing access to a resolved location. The store
// passes bytes, options and URLs through unchanged; tests put a recording or failing
// platform in the real one's place.
class TaviBookmarkPlatform
{
public:
    struct Resolution {
        QUrl url;           // where the item is now
        bool stale = false; // the bookmark should be made anew
    };

    virtual ~TaviBookmarkPlatform() = default;

    // The bookmark of `url`, with or without the security scope. Throws TaviPlatformError.
    virtual QByteArray createBookmark(const QUrl &url, bool withSecurityScope) = 0;
    // Resolves bookmark bytes. Throws TaviPlatformError when it cannot.
    virtual Resolution resolveBookmark(const QByteArray &bookmark, bool withSecurityScope) = 0;
    // Opens access to a resolved location; true when granted.
    virtual bool startAccessing(const QUrl &url) = 0;
    virtual void stopAccessing(const QUrl &url) = 0;
};
