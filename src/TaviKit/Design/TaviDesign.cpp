/*
 * Backs the QML singleton. Most members forward to the glass tokens, product palettes, colour,
 * text-fit and code-span helpers, and the image provider's URL builders. Along the way they turn
 * raw names from QML into typed values and log names that do not resolve. Construction installs
 * the image provider on the engine, so the image URLs it hands out have a provider to load from.
 * hostWindow and endWindow handle the windows that QML sheets attach to and close.
 */
#include "TaviKit/Design/TaviDesign.h"

#include "TaviKit/Design/Emblems/TaviAppIdentity.h"
#include "TaviKit/Design/TaviCodeSpanMarkup.h"
#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviEmblemImageProvider.h"
#include "TaviKit/Design/TaviGlassTokens.h"
#include "TaviKit/Design/TaviProductPalette.h"
#include "TaviKit/Design/TaviTextFit.h"
#include "TaviKit/Localization/TaviCodeSpans.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>

namespace {

Q_LOGGING_CATEGORY(lcDesign, "tavi.design")

TaviProductPalette paletteNamed(const QString &name)
{
    // Any name fromRaw does not know falls back to deepCobalt after a warning, so callers always
    // get a palette.
    if (auto palette = TaviProductPalette::fromRaw(name))
        return *palette;
    qCWarning(lcDesign) << "unknown palette" << name << "- using deepCobalt";
    return TaviProductPalette::deepCobalt;
}

} // namespace

TaviDesign::TaviDesign(QQmlEngine *engine)
{
    // A null engine skips the provider.
    if (engine)
        TaviEmblemImageProvider::install(engine);
}

TaviDesign *TaviDesign::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    // The JavaScript engine goes unused; only the QML engine is needed, to install the provider.
    return new TaviDesign(qmlEngine);
}

QColor TaviDesign::surface1() const { return TaviGlassTokens::surface1(); }
QColor TaviDesign::surface2() const { return TaviGlassTokens::surface2(); }
QColor TaviDesign::surface3() const { return TaviGlassTokens::surface3(); }
QColor TaviDesign::borderSubtle() const { return TaviGlassTokens::borderSubtle(); }
QColor TaviDesign::borderStrong() const { return TaviGlassTokens::borderStrong(); }
QColor TaviDesign::textPrimary() const { return TaviGlassTokens::textPrimary(); }
QColor TaviDesign::textSecondary() const { return TaviGlassTokens::textSecondary(); }
QColor TaviDesign::textMuted() const { return TaviGlassTokens::textMuted(); }
QColor TaviDesign::success() const { return TaviGlassTokens::success(); }
QColor TaviDesign::warning() const { return TaviGlassTokens::warning(); }
QColor TaviDesign::danger() const { return TaviGlassTokens::danger(); }
QColor TaviDesign::accentViolet() const { return TaviGlassTokens::accentViolet(); }
QColor TaviDesign::accentCyan() const { return TaviGlassTokens::accentCyan(); }
QColor TaviDesign::focusRing() const { return TaviGlassTokens::focusRing(); }
QColor TaviDesign::focusHalo() const { return TaviGlassTokens::focusHalo(); }

QStringList TaviDesign::paletteNames() const
{
    QStringList names;
    // Names follow the order of allCases.
    for (TaviProductPalette palette : TaviProductPalette::allCases())
        names.append(palette.rawValue());
    return names;
}

QColor TaviDesign::accentColor(const QString &palette) const
{
    return paletteNamed(palette).accentColor();
}

QVariantList TaviDesign::groundStops(const QString &palette) const
{
    const auto stops = paletteNamed(palette).groundStops();
    // The three colours become a QVariantList, which QML reads as an array.
    return {stops.topLeft, stops.middle, stops.bottomRight};
}

QUrl TaviDesign::emblemSource(const QString &app, qreal size) const
{
    if (auto identity = TaviAppIdentity::fromRaw(app))
        return TaviEmblemImageProvider::emblemUrl(*identity, size);
    qCWarning(lcDesign) << "unknown app identity" << app;
    return {};
}

QUrl TaviDesign::brandMarkSource(const QString &style, const QString &app, qreal size) const
{
    std::optional<TaviAppIdentity> identity;
    // Only "app" and "currentApp" set an identity. "lumbrelSuite", an unknown style (which is
    // warned about) and an "app" value that fromRaw rejects (not warned about here) all leave it
    // empty and fall back to the maker's mark.
    if (style == QLatin1String("app"))
        identity = TaviAppIdentity::fromRaw(app);
    else if (style == QLatin1String("currentApp"))
        identity = TaviAppIdentity::current();
    else if (style != QLatin1String("lumbrelSuite"))
        qCWarning(lcDesign) << "unknown brand mark style" << style;
    return identity ? TaviEmblemImageProvider::emblemUrl(*identity, size)
                    : TaviEmblemImageProvider::makerMarkUrl(size);
}

QUrl TaviDesign::symbolSource(const QString &symbol, const QColor &color, qreal size) const
{
    return TaviEmblemImageProvider::symbolUrl(symbol, color, size);
}

QColor TaviDesign::readableTextColor(const QColor &fill) const
{
    return TaviColor::readableOn(fill);
}

QString TaviDesign::elideAtWord(const QString &text, const QFont &font, qreal width) const
{
    return TaviTextFit::elideAtWord(text, font, width);
}

bool TaviDesign::hasCodeSpans(const QString &text) const
{
    return TaviCodeSpans::contains(text);
}

QString TaviDesign::codeSpanPlainText(const QString &text) const
{
    return TaviCodeSpans::plain(text);
}

QString TaviDesign::codeSpanRichText(const QString &text, const QFont &font, const QString &codeFamily, qreal width,
                                     int maximumLineCount) const
{
    return TaviCodeSpanMarkup::elidedRichText(text, font, codeFamily, width, maximumLineCount);
}

QWindow *TaviDesign::hostWindow(QQuickItem *item) const
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return nullptr;
    // For a scene rendered offscreen (QQuickWidget), renderWindowFor gives the window it is drawn
    // into; otherwise it returns null and the item's own window is used.
    QWindow *host = QQuickRenderControl::renderWindowFor(window);
    if (!host)
        host = window;
    // An object without a parent that an invokable returns passes to the JavaScript garbage
    // collector, which deletes it later. The host stays with whoever owns it now: a window made
    // in C++ (a widget's native window above all, which hands a deferred delete on to its
    // widget, the whole top-level window) is never the collector's to end.
    QJSEngine::setObjectOwnership(host, QJSEngine::objectOwnership(host));
    return host;
}

void TaviDesign::endWindow(QQuickWindow *window) const
{
    if (!window)
        return;
    // The child list is held as its own list first, because deleting an item removes it from
    // contentItem's children while the loop runs.
    const QList<QQuickItem *> items = window->contentItem()->childItems();
    for (QQuickItem *item : items)
        delete item;
    // grabWindow renders a frame synchronously, after the items are gone and before the window is
    // hidden. deleteLater then leaves the destruction to the event loop rather than doing it
    // inside the QML call that asked for it.
    window->grabWindow();
    window->hide();
    window->deleteLater();
}
