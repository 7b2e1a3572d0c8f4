#include "DesignViewsChecks.h"

#include "TaviKit/Design/TaviColor.h"
#include "TaviKit/Design/TaviGlassTokens.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QTest>

namespace DesignViewsChecks {

namespace {

QString nameOf(QQuickItem *item)
{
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

} // namespace

QQuickItem *tab(QuillonQmlScene &scene, bool backwards)
{
    QTest::keyClick(&scene.window(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    scene.settle();
    return scene.window().activeFocusItem();
}

TabRound tabRound(QuillonQmlScene &scene, int limit)
{
    // From the start: a control the mouse focused would keep the focus on a first Tab of its own.
    QQuickItem *root = scene.window().contentItem();
    if (QQuickItem *focused = scene.window().activeFocusItem(); focused && focused != root)
        focused->setFocus(false);
    root->forceActiveFocus();
    TabRound round;
    for (int i = 0; i < limit; ++i) {
        QQuickItem *item = tab(scene);
        if (!item || round.stops.contains(item))
            break;
        round.stops.append(item);
        round.names.append(nameOf(item));
        const QString problem = focusRingProblem(item);
        if (!problem.isEmpty())
            round.withoutRing.append(round.names.last() + QStringLiteral(": ") + problem);
    }
    return round;
}

QString focusRingProblem(const QQuickItem *control)
{
    if (!control)
        return QStringLiteral("no control");
    const auto *ring = control->findChild<QQuickItem *>(QStringLiteral("focusRing"));
    if (!ring)
        return QStringLiteral("has no focus ring");
    if (!ring->isVisible() || ring->opacity() <= 0)
        return QStringLiteral("its focus ring is hidden");
    const auto *band = ring->findChild<QQuickItem *>(QStringLiteral("focusRingBand"));
    const QObject *border = band ? band->property("border").value<QObject *>() : nullptr;
    if (!border || border->property("color").value<QColor>() != TaviGlassTokens::focusRing())
        return QStringLiteral("its ring is not drawn in the focus colour");
    if (!sceneBox(ring).contains(sceneBox(control)))
        return QStringLiteral("its ring does not go round it");
    return {};
}

QQuickItem *named(QuillonQmlScene &scene, const QString &name)
{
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
    const QColor opaqueGround = ground.alphaF() < 1 ? TaviColor::composited(ground, Qt::black) : ground;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (TaviColor::contrastRatio(image.pixelColor(x, y), opaqueGround) >= contrast)
                return true;
    return false;
}

bool within(const QQuickItem *inner, const QQuickItem *outer, qreal slack)
{
    return sceneBox(outer).adjusted(-slack, -slack, slack, slack).contains(sceneBox(inner));
}

} // namespace DesignViewsChecks
