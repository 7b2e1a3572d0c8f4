#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQuickItem;
class QQuickWindow;
class QWindow;
class QQmlEngine;

// The design system as QML sees it (singleton `TaviDesign` of the `TaviKit` module):
// the glass tokens, the product palettes by their raw names, and the image URLs of
// emblems, the maker's mark and symbol icons. Creating it installs the kit's image
// provider on the engine, so the components need no set-up beyond the import.
class TaviDesign : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor surface1 READ surface1 CONSTANT)
    Q_PROPERTY(QColor surface2 READ surface2 CONSTANT)
    Q_PROPERTY(QColor surface3 READ surface3 CONSTANT)
    Q_PROPERTY(QColor borderSubtle READ borderSubtle CONSTANT)
    Q_PROPERTY(QColor borderStrong READ borderStrong CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted READ textMuted CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor accentViolet READ accentViolet CONSTANT)
    Q_PROPERTY(QColor accentCyan READ accentCyan CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    Q_PROPERTY(QColor focusHalo READ focusHalo CONSTANT)
    Q_PROPERTY(QStringList paletteNames READ paletteNames CONSTANT)

public:
    // Built by QML through create(); the engine gets the kit's image provider.
    explicit TaviDesign(QQmlEngine *engine);
    static TaviDesign *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QColor surface1() const;
    QColor surface2() const;
    QColor surface3() const;
    QColor borderSubtle() const;
    QColor borderStrong() const;
    QColor textPrimary() const;
    QColor textSecondary() const;
    QColor textMuted() const;
    QColor success() const;
    QColor warning() const;
    QColor danger() const;
    QColor accentViolet() const;
    QColor accentCyan() const;
    QColor focusRing() const;
    QColor focusHalo() const;
    QStringList paletteNames() const;

    // The palette's accent colour; an unknown name logs a warning and gives deepCobalt's.
    Q_INVOKABLE QColor accentColor(const QString &palette) const;
    // [topLeft, middle, bottomRight] of the palette's ground.
    Q_INVOKABLE QVariantList groundStops(const QString &palette) const;

    // Image of an identity's emblem (`app` a raw value) of `size` points; an unknown
    // identity logs a warning and gives an empty URL.
    Q_INVOKABLE QUrl emblemSource(const QString &app, qreal size) const;
    // Image of a brand mark of `size` points. `style` is "app" (with `app` a raw
    // identity value), "currentApp" or "lumbrelSuite"; an app or style that does not
    // resolve shows the maker's mark.
    Q_INVOKABLE QUrl brandMarkSource(const QString &style, const QString &app, qreal size) const;
    // Image of a symbol icon ("checkmark.circle.fill") tinted with `color`.
    Q_INVOKABLE QUrl symbolSource(const QString &symbol, const QColor &color, qreal size) const;
    // The colour for a label on `fill`: dark on a light fill, white on a dark one (TaviColor::readableOn).
    Q_INVOKABLE QColor readableTextColor(const QColor &fill) const;
    // `text` cut after its last whole word that fits in `width` with "…" (TaviTextFit::elideAtWord).
    Q_INVOKABLE QString elideAtWord(const QString &text, const QFont &font, qreal width) const;
    // A text that may hold code spans (TaviCodeSpans), as TaviCodeSpanText draws it: whether it
    // holds any, the text without their backticks (what a screen reader reads), and its rich
    // text with the spans in `codeFamily`, cut to `maximumLineCount` lines of `width` with an
    // ellipsis (TaviCodeSpanMarkup; no cut with a width or a limit of 0).
    Q_INVOKABLE bool hasCodeSpans(const QString &text) const;
    Q_INVOKABLE QString codeSpanPlainText(const QString &text) const;
    Q_INVOKABLE QString codeSpanRichText(const QString &text, const QFont &font, const QString &codeFamily, qreal width,
                                         int maximumLineCount) const;

    // The window on screen that shows `item`: its own window, or, for a scene drawn into a
    // widget (QQuickWidget), the widget's top-level window. A sheet or dialog takes it as its
    // transient parent; the widget's offscreen scene window is never shown, and a window
    // waiting for that one would never appear. Null for an item in no window. The window keeps
    // the owner it has: handing it to QML never gives it to the garbage collector.
    Q_INVOKABLE QWindow *hostWindow(QQuickItem *item) const;
    // Ends a window made from QML (a sheet): its items go first, then one frame lets the scene
    // graph release their textures, then the window is hidden and deleted.
    Q_INVOKABLE void endWindow(QQuickWindow *window) const;
};
