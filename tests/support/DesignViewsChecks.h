#pragma once

#include "QuillonQmlScene.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

// What a test of the kit's views checks beyond one view's own texts: the keyboard (every Tab
// stop shows the kit's focus ring), whether something drawn shows at all, and the geometry a
// screenshot shows (texts that run into each other, a layout mirrored right to left).
namespace DesignViewsChecks {

// The Tab stops of a scene's window, pressed through once from where the focus stands.
struct TabRound
{
    QList<QQuickItem *> stops;
    QStringList names;         // each stop's accessible name (its objectName when it has none)
    QStringList withoutRing;   // the stops that showed no focus ring while they had the focus
    QStringList outOfSight;    // the stops whose ring was (partly) clipped or outside the window
};

// Where the keyboard checks press their keys: a scene's window, and how a frame of it is made
// current. A QuillonQmlScene stands for its own window; a view drawn into a widget
// (QQuickWidget::quickWindow()) takes the keys in its scene window, settled by drawing the widget.
struct KeyboardScene
{
    QQuickWindow &window;
    std::function<void()> settle;
};

// Takes the keyboard focus back to the window's root, so that the next Tab goes to the first stop.
void focusStart(QuillonQmlScene &scene);
void focusStart(const KeyboardScene &scene);

// Presses Tab (Shift+Tab when `backwards`) in the scene's window and returns the item that has the
// keyboard focus then.
QQuickItem *tab(QuillonQmlScene &scene, bool backwards = false);
QQuickItem *tab(const KeyboardScene &scene, bool backwards = false);

// Where a round of Tabs starts: at the window's first stop, or where the focus stands (inside an
// open popup, whose stops are its own).
enum class From { start, focus };

// Tabs until the focus comes round to a stop seen before (at most `limit` presses), checking at
// each stop that the control shows the kit's focus ring, in sight.
TabRound tabRound(QuillonQmlScene &scene, From from = From::start, int limit = 150);
TabRound tabRound(const KeyboardScene &scene, From from = From::start, int limit = 150);

// A whole round from the window's first stop, checked: Tab reaches every control that tabStops()
// names before the round and nothing else, and each stop shows its ring whole and in sight. The
// problems, one a line (empty when there are none); `round` is the round that was made.
QString fullTabRoundProblems(QuillonQmlScene &scene, TabRound &round);
QString fullTabRoundProblems(const KeyboardScene &scene, TabRound &round);

// Why `control` shows no focus ring now (empty when it shows one): the kit's ring (objectName
// "focusRing") inside it, or the one its `focusRing` property names (a control whose ring goes
// round the box it scrolls in), must be shown, drawn in the focus token, and go round what shows
// of the control.
QString focusRingProblem(const QQuickItem *control);

// Why the focus ring of `control` cannot be seen whole now (empty when it can): it runs past the
// window (for a scene drawn into a widget: past the part of the widget its window shows) or is
// cut by an item that clips (a view scrolled so that the control is out of sight).
QString focusRingSightProblem(const QQuickItem *control);

// Every control in the scene's window that Tab would stop at now (shown, enabled, taking the
// focus on Tab), in item-tree order, by name as in TabRound::names.
QStringList tabStops(QuillonQmlScene &scene);
QStringList tabStops(const KeyboardScene &scene);

// The placeholders of the kit's text fields (objectName "fieldPlaceholder") shown now that do not
// fit their field whole: cut, or running past it.
QStringList cutPlaceholders(QuillonQmlScene &scene);

// The first shown control named `name` for screen readers, whatever its role.
QQuickItem *named(QuillonQmlScene &scene, const QString &name);

// Whether some pixel of `image` inside `item`'s box stands out from `ground` by at least
// `contrast` (WCAG ratio): the item is drawn in a colour one can see there.
bool standsOut(const QImage &image, const QQuickItem *item, const QColor &ground, double contrast = 3.0);

// Whether `inner`'s box lies within `outer`'s (both mapped to the scene), give or take `slack`.
bool within(const QQuickItem *inner, const QQuickItem *outer, qreal slack = 0.5);

// The box in the scene that a text item's glyphs take: its content placed as its (effective)
// alignment and padding put it, since a Text's own box can be wider or narrower than what it
// draws. Any other item: its own box.
QRectF drawnBox(const QQuickItem *item);

// Where the text of `item` (a Text) sits in the scene: the y of its first line's baseline.
qreal baselineY(const QQuickItem *item);

// The texts drawn under `root` now (visible, in a colour that shows, not empty), each once.
QList<const QQuickItem *> shownTexts(const QQuickItem *root);

// The pairs of texts drawn under `root` whose glyph boxes (drawnBox, cut to whatever clips
// them, e.g. a scrolling list) overlap by more than `slack` each way, as "<a>" / "<b>".
QStringList overlappingTexts(const QQuickItem *root, qreal slack = 0.5);

// Where each text drawn under `container` stands now, relative to the container's box.
using TextPlaces = QHash<const QQuickItem *, QRectF>;
TextPlaces textPlaces(const QQuickItem *container);

// Lays the scene's view out right to left, as a host written for Arabic, Persian or Hebrew does
// (LayoutMirroring on the root item, inherited by everything in it), or back left to right.
bool mirrorLayout(QuillonQmlScene &scene, bool mirrored);

// The texts drawn under `container` now that do not stand where mirroring their places `before`
// (taken left to right) puts them: as far from the container's right edge as they stood from its
// left, give or take `slack`. What starts at the leading edge must end at the right one.
QStringList unmirroredTexts(const TextPlaces &before, const QQuickItem *container, qreal slack = 1);

} // namespace DesignViewsChecks
