#pragma once

#include "TaviKit/Design/Emblems/TaviAppIdentity.h"

#include <QColor>
#include <QQuickImageProvider>
#include <QUrl>

class QQmlEngine;

// Serves the kit's drawn images to QML under "image://tavikit/":
//   app/<raw value>/<points>            an identity's emblem (white glass, 2 px per point)
//   mark/<points>                       the maker's mark
//   symbol/<name>/<AARRGGBB>/<points>   a symbol icon in a colour
// Any thread may ask; the emblem cache is shared with every other caller.
class TaviEmblemImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerId = "tavikit";

    TaviEmblemImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Adds the provider to the engine unless it has one already.
    static void install(QQmlEngine *engine);

    static QUrl emblemUrl(TaviAppIdentity identity, qreal points);
    static QUrl makerMarkUrl(qreal points);
    static QUrl symbolUrl(const QString &symbol, const QColor &color, qreal points);
};
