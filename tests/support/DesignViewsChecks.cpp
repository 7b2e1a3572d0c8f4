/*
 * Keyboard and layout checks for Qt Quick scenes in tests. Each keyboard check runs against a
 * `KeyboardScene`: a window plus a settle step, built from a `QuillonQmlScene` or supplied for a
 * view drawn into a widget. `tabRound` presses Tab through the window and runs the ring checks at
 * each stop. `fullTabRoundProblems` compares that round with the stops `tabStops` finds by walking
 * the item tree. The geometry checks map boxes to scene coordinates and cut them by clipping
 * ancestors. They find text glyph boxes through `drawnBox`, compare them pairwise for overlap, or
 * compare places before and after `mirrorLayout`. Messages name items by accessible name, falling
 * back to objectName and then to the class name.
 */
#include "DesignViewsChecks.h"

#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviGlassTokens.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace DesignViewsChecks {

namespace {

QString nameOf(QQuickItem *item)
{
    // Accessibility is switched on first so that `queryAccessibleInterface` hands back an
    // interface with the item's name.
    if (!QAccessible::isActive())
        QAccessible::setActive(true);
    if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item)) {
        const QString name = face->text(QAccessible::Name);
        if (!name.isEmpty())
            return name;
    }
    return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
}

QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The box of `item` that shows: its scene box cut by every ancestor that clips.
QRectF shownBox(const QQuickItem *item)
{
    // Example: a 100-high item inside a clipping parent 60 high shows only the parent's top 60.
    QRectF box = sceneBox(item);
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip())
            box = box.intersected(sceneBox(up));
    }
    return box;
}

// The focus ring of `control`: the one its `focusRing` property names, else the nearest in its
// item tree (its own, not one of a control inside it).
const QQuickItem *nearestRing(const QQuickItem *control)
{
    // A ring named by the `focusRing` property wins over any child.
    if (auto *named = control->property("focusRing").value<QQuickItem *>())
        return named;
    // The search goes breadth first, level by level, so a ring nearer the control is found before
    // one deeper inside a nested control.
    QList<const QQuickItem *> level{control};
    while (!level.isEmpty()) {
        QList<const QQuickItem *> next;
        for (const QQuickItem *item : std::as_const(level)) {
            for (const QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String("focusRing"))
                    return child;
                next.append(child);
            }
        }
        level = next;
    }
    return nullptr;
}

bool isText(const QQuickItem *item)
{
    return item->inherits("QQuickText");
}

// A text's words, cut short for a message.
QString textLabel(const QQuickItem *item)
{
    const QString text = item->property("text").toString().simplified();
    const QString name = item->objectName().isEmpty() ? QString() : item->objectName() + QStringLiteral(" ");
    // Texts over 40 characters become their first 39 plus an ellipsis, 40 in all.
    return name + QLatin1Char('"') + (text.size() > 40 ? text.left(39) + QChar(0x2026) : text) + QLatin1Char('"');
}

// Whether `item` draws anything one could see: shown, not faded out along its ancestors.
bool drawsVisibly(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    // The walk starts at the item itself, so its own zero opacity counts too.
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p->opacity() <= 0)
            return false;
    }
    return true;
}

// `box` (in the scene) as far as the items that clip `item` let it show.
QRectF clippedBox(const QQuickItem *item, QRectF box)
{
    // Starts at the parent: the item's own clip does not cut its box.
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->clip())
            box = box.intersected(sceneBox(p));
    }
    return box;
}

void collectTexts(const QQuickItem *item, QList<const QQuickItem *> &texts)
{
    // An item that is not visible hides its whole subtree, so the walk skips it without visiting
    // children.
    if (!item->isVisible())
        return;
    // A text counts only with non-blank text, a colour that is not fully transparent and a
    // laid-out width above zero.
    if (isText(item) && drawsVisibly(item) && !item->property("text").toString().trimmed().isEmpty()
        && item->property("color").value<QColor>().alpha() > 0 && item->property("contentWidth").toReal() > 0)
        texts.append(item);
    for (const QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

} // namespace

namespace {

KeyboardScene keyboardOf(QuillonQmlScene &scene)
{
    // The settle step holds `scene` by reference, so the `KeyboardScene` must not outlive it.
    return {scene.window(), [&scene] { scene.settle(); }};
}

} // namespace

QQuickItem *tab(QuillonQmlScene &scene, bool backwards)
{
    return tab(keyboardOf(scene), backwards);
}

QQuickItem *tab(const KeyboardScene &scene, bool backwards)
{
    QTest::keyClick(&scene.window, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    scene.settle();
    return scene.window.activeFocusItem();
}

void focusStart(QuillonQmlScene &scene)
{
    focusStart(keyboardOf(scene));
}

void focusStart(const KeyboardScene &scene)
{
    // A control that has the focus (from a click, say) would keep it on a first Tab of its own.
    QQuickItem *root = scene.window.contentItem();
    // The focused control is cleared explicitly before the root takes the focus.
    if (QQuickItem *focused = scene.window.activeFocusItem(); focused && focused != root)
        focused->setFocus(false);
    root->forceActiveFocus();
}

TabRound tabRound(QuillonQmlScene &scene, From from, int limit)
{
    return tabRound(keyboardOf(scene), from, limit);
}

TabRound tabRound(const KeyboardScene &scene, From from, int limit)
{
    if (from == From::start)
        focusStart(scene);
    TabRound round;
    for (int i = 0; i < limit; ++i) {
        QQuickItem *item = tab(scene);
        // The round ends when no item has the focus or Tab comes back to a stop already seen;
        // `limit` caps the presses when neither happens.
        if (!item || round.stops.contains(item))
            break;
        round.stops.append(item);
        round.names.append(nameOf(item));
        // The sight check runs only for a stop whose ring passed, so a stop lands in at most one
        // of the two lists.
        const QString problem = focusRingProblem(item);
        if (!problem.isEmpty())
            round.withoutRing.append(round.names.last() + QStringLiteral(": ") + problem);
        else if (const QString sight = focusRingSightProblem(item); !sight.isEmpty())
            round.outOfSight.append(round.names.last() + QStringLiteral(": ") + sight);
    }
    return round;
}

QString fullTabRoundProblems(QuillonQmlScene &scene, TabRound &round)
{
    return fullTabRoundProblems(keyboardOf(scene), round);
}

QString fullTabRoundProblems(const KeyboardScene &scene, TabRound &round)
{
    // The expected stops are listed before the round, since the round moves the focus. `removeOne`
    // takes one entry per reached name. Example: expected A, B, B and reached A, B leaves one B
    // "never reached".
    QStringList unreached = tabStops(scene);
    round = tabRound(scene);
    QStringList problems = round.withoutRing + round.outOfSight;
    for (const QString &name : std::as_const(round.names)) {
        if (!unreached.removeOne(name))
            problems << name + QStringLiteral(": reached, but not a control that takes the focus on Tab");
    }
    for (const QString &name : std::as_const(unreached))
        problems << name + QStringLiteral(": never reached by Tab");
    return problems.join(u'\n');
}

QString focusRingSightProblem(const QQuickItem *control)
{
    const QQuickItem *ring = control ? nearestRing(control) : nullptr;
    if (!ring)
        return QStringLiteral("has no focus ring");
    const QRectF box = sceneBox(ring);
    QQuickWindow *window = ring->window();
    // The half-pixel margin lets a ring touch the window edge despite fractional coordinates.
    if (!window || !QRectF(QPointF(0, 0), window->size()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
        return QStringLiteral("its ring runs past the window");
    // A scene drawn into a widget shows where the widget stands in its window, and no further.
    QPoint offset;
    // For a scene drawn into a widget, `renderWindowFor` gives the window that shows it and the
    // offset of the scene in it. For any other scene it gives null and this check is skipped.
    if (const QWindow *shown = QQuickRenderControl::renderWindowFor(window, &offset);
        shown && !QRectF(QPointF(0, 0), shown->size()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box.translated(offset)))
        return QStringLiteral("its ring runs past the window that shows the view");
    // The clipping walk starts above the ring, not the control, since it is the ring that must
    // show.
    for (const QQuickItem *up = ring->parentItem(); up; up = up->parentItem()) {
        if (up->clip() && !sceneBox(up).adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
            return QStringLiteral("its ring is cut by %1").arg(up->objectName().isEmpty()
                                                                   ? QString::fromLatin1(up->metaObject()->className())
                                                                   : up->objectName());
    }
    return {};
}

QStringList tabStops(QuillonQmlScene &scene)
{
    return tabStops(keyboardOf(scene));
}

QStringList tabStops(const KeyboardScene &scene)
{
    // `pending` is a depth-first stack: children go in front of what remains, so a subtree is
    // named before its later siblings. Hidden items drop their subtree; disabled items are only
    // left out themselves.
    scene.settle();
    QStringList stops;
    QList<QQuickItem *> pending{scene.window.contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->activeFocusOnTab() && item->isEnabled())
            stops.append(nameOf(item));
        pending = item->childItems() + pending;
    }
    return stops;
}

QString focusRingProblem(const QQuickItem *control)
{
    if (!control)
        return QStringLiteral("no control");
    const QQuickItem *ring = nearestRing(control);
    if (!ring)
        return QStringLiteral("has no focus ring");
    if (!ring->isVisible() || ring->opacity() <= 0)
        return QStringLiteral("its focus ring is hidden");
    const auto *band = ring->findChild<QQuickItem *>(QStringLiteral("focusRingBand"));
    const QObject *border = band ? band->property("border").value<QObject *>() : nullptr;
    // The ring must carry a child named "focusRingBand" whose border colour equals the kit's focus
    // token exactly.
    if (!border || border->property("color").value<QColor>() != TaviGlassTokens::focusRing())
        return QStringLiteral("its ring is not drawn in the focus colour");
    // What shows of it; a control scrolled out of sight whole is judged by its whole box.
    const QRectF shown = shownBox(control);
    // A control scrolled wholly out of sight has an empty shown box; its full box is then used
    // instead.
    if (!sceneBox(ring).contains(shown.isEmpty() ? sceneBox(control) : shown))
        return QStringLiteral("its ring does not go round it");
    return {};
}

QStringList cutPlaceholders(QuillonQmlScene &scene)
{
    scene.settle();
    QStringList cut;
    for (const QQuickItem *placeholder : scene.rootObject()->findChildren<QQuickItem *>(QStringLiteral("fieldPlaceholder"))) {
        // A placeholder counts as cut when it reports truncation, or when its text is more than
        // half a pixel wider than the field.
        if (placeholder->isVisible()
            && (placeholder->property("truncated").toBool()
                || placeholder->property("contentWidth").toReal() > placeholder->width() + 0.5))
            cut << placeholder->property("text").toString();
    }
    return cut;
}

QQuickItem *named(QuillonQmlScene &scene, const QString &name)
{
    // The roles are tried in this order, so a button wins over an editable text of the same name.
    for (QAccessible::Role role : {QAccessible::Button, QAccessible::EditableText, QAccessible::CheckBox,
                                   QAccessible::RadioButton, QAccessible::PageTab, QAccessible::ComboBox}) {
        if (QQuickItem *item = scene.findAccessible(role, name))
            return item;
    }
    return nullptr;
}

bool standsOut(const QImage &image, const QQuickItem *item, const QColor &ground, double contrast)
{
    const QRect box = sceneBox(item).toAlignedRect().intersected(image.rect());
    // A translucent ground is first composited over black, so the contrast ratio compares two
    // opaque colours.
    const QColor opaqueGround = ground.alphaF() < 1 ? TaviColor::composited(ground, Qt::black) : ground;
    // The box is cut to the image first, so an item entirely outside it stands out nowhere. The
    // scan stops at the first pixel reaching `contrast`.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (TaviColor::contrastRatio(image.pixelColor(x, y), opaqueGround) >= contrast)
                return true;
    return false;
}

bool within(const QQuickItem *inner, const QQuickItem *outer, qreal slack)
{
    const QRectF room = sceneBox(outer).adjusted(-slack, -slack, slack, slack);
    const QRectF box = sceneBox(inner);
    // An empty box (a row with nothing in it) is where it stands.
    return box.isEmpty() ? room.contains(box.topLeft()) : room.contains(box);
}

QRectF drawnBox(const QQuickItem *item)
{
    if (!isText(item))
        return sceneBox(item);
    const qreal left = item->property("leftPadding").toReal();
    const qreal right = item->property("rightPadding").toReal();
    const qreal top = item->property("topPadding").toReal();
    const qreal bottom = item->property("bottomPadding").toReal();
    const qreal w = item->property("contentWidth").toReal();
    const qreal h = item->property("contentHeight").toReal();
    qreal x = left;
    // Example: width 200, paddings 10 and 10, contentWidth 80. Centred gives x = 10 + (200 − 20 −
    // 80) / 2 = 60; right-aligned gives 200 − 10 − 80 = 110.
    switch (item->property("effectiveHorizontalAlignment").toInt()) {
    case Qt::AlignRight:
        x = item->width() - right - w;
        break;
    case Qt::AlignHCenter:
        x = left + (item->width() - left - right - w) / 2;
        break;
    default:
        break;
    }
    qreal y = top;
    // Vertical placement follows the same rule as horizontal, with top and bottom padding in place
    // of left and right.
    switch (item->property("verticalAlignment").toInt()) {
    case Qt::AlignBottom:
        y = item->height() - bottom - h;
        break;
    case Qt::AlignVCenter:
        y = top + (item->height() - top - bottom - h) / 2;
        break;
    default:
        break;
    }
    return item->mapRectToScene(QRectF(x, y, w, h));
}

qreal baselineY(const QQuickItem *item)
{
    // The baseline offset is local to the item, so it is mapped through the item's transform into
    // the scene.
    return item->mapToScene(QPointF(0, item->baselineOffset())).y();
}

QList<const QQuickItem *> shownTexts(const QQuickItem *root)
{
    QList<const QQuickItem *> texts;
    // A null root gives an empty list.
    if (root)
        collectTexts(root, texts);
    return texts;
}

QStringList overlappingTexts(const QQuickItem *root, qreal slack)
{
    const QList<const QQuickItem *> texts = shownTexts(root);
    QList<QRectF> boxes;
    for (const QQuickItem *text : texts)
        boxes.append(clippedBox(text, drawnBox(text)));
    QStringList pairs;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Each pair is checked once. Both overlap sides must exceed `slack`, so texts that merely
        // touch are not reported. Example: an overlap of 3 by 0.4 with slack 0.5 passes.
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const QRectF both = boxes[i].intersected(boxes[j]);
            if (both.width() > slack && both.height() > slack)
                pairs << textLabel(texts[i]) + QStringLiteral(" / ") + textLabel(texts[j]);
        }
    }
    return pairs;
}

TextPlaces textPlaces(const QQuickItem *container)
{
    TextPlaces places;
    // Places are relative to the container's top-left, so moving the container itself does not
    // count as a change.
    const QPointF origin = sceneBox(container).topLeft();
    for (const QQuickItem *text : shownTexts(container))
        places.insert(text, drawnBox(text).translated(-origin));
    return places;
}

bool mirrorLayout(QuillonQmlScene &scene, bool mirrored)
{
    QQuickItem *root = scene.root();
    QQmlContext *context = qmlContext(root);
    // `childrenInherit` is written before `enabled`; `&&` stops at the first failed write and then
    // skips the settle, returning false.
    const bool written = QQmlProperty(root, QStringLiteral("LayoutMirroring.childrenInherit"), context).write(true)
                         && QQmlProperty(root, QStringLiteral("LayoutMirroring.enabled"), context).write(mirrored);
    return written && scene.settle();
}

QStringList unmirroredTexts(const TextPlaces &before, const QQuickItem *container, qreal slack)
{
    QStringList astray;
    const qreal width = container->width();
    const TextPlaces now = textPlaces(container);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // Texts with no place in `before` are not judged.
        const auto was = before.constFind(it.key());
        if (was == before.cend())
            continue;
        const QRectF &box = it.value();
        // A mirrored text's left edge should sit where its right edge stood, measured from the
        // other side. Example: container width 300 and a text that was at 20–120 should now start
        // at 180; its top must stay within `slack` too.
        const qreal expectedLeft = width - was->right();
        if (std::abs(box.left() - expectedLeft) > slack || std::abs(box.top() - was->top()) > slack)
            astray << QStringLiteral("%1 at x %2, not %3").arg(textLabel(it.key())).arg(box.left()).arg(expectedLeft);
    }
    // Sorting gives a stable message order, since hash iteration order is not fixed.
    std::sort(astray.begin(), astray.end());
    return astray;
}

} // namespace DesignViewsChecks
