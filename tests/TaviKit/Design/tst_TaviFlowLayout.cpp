/*
 * Checks TaviFlowLayout's pure measure and place functions with spacing 8 between items and
 * lineSpacing 6 between lines. An item wraps to a new line when it would pass the right edge, and
 * each line is as tall as its tallest item. The same rules are then checked on a QML instance laid
 * out in a window's polish pass, including right-to-left placement taken from LayoutMirroring.
 */
#include "TaviKit/Design/TaviFlowLayout.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TaviKitPlugin)

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

class TestTaviFlowLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void measure_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<qreal>("proposedWidth");
        QTest::addColumn<QSizeF>("expected");
        const qreal open = TaviFlowLayout::openWidth;
        // 40 + 8 + 40 = 88 fits in 100, but + 8 + 40 = 136 does not, so the third wraps: 20 + 6 +
        // 20 = 46. With a finite width the reported width is the proposed one; open width reports
        // the single line, 136.
        QTest::newRow("wraps third") << Sizes{{40, 20}, {40, 20}, {40, 20}} << 100.0 << QSizeF(100, 20 + 6 + 20);
        QTest::newRow("open width one line") << Sizes{{40, 20}, {40, 30}, {40, 20}} << open << QSizeF(136, 30);
        QTest::newRow("exact fit stays") << Sizes{{46, 10}, {46, 10}} << 100.0 << QSizeF(100, 10);
        // 46 + 8 + 46.2 = 100.2 already counts as overflow for measure, giving 10 + 6 + 10 = 26.
        QTest::newRow("no overflow allowed") << Sizes{{46, 10}, {46.2, 10}} << 100.0 << QSizeF(100, 26);
        // A child wider than the line gets a line of its own, and the width stays 100 rather than
        // 250.
        QTest::newRow("wide first child") << Sizes{{250, 10}, {10, 12}} << 100.0 << QSizeF(100, 28);
        // The first line is 30 high for its tallest item, plus 6, plus 5 for the wrapped one: 41.
        QTest::newRow("tallest sets line") << Sizes{{40, 10}, {40, 30}, {40, 5}} << 100.0 << QSizeF(100, 30 + 6 + 5);
        // No children give zero height, but the width stays whatever was proposed.
        QTest::newRow("no children") << Sizes{} << 100.0 << QSizeF(100, 0);
        QTest::newRow("no children open") << Sizes{} << open << QSizeF(0, 0);
    }
    void measure()
    {
        QFETCH(Sizes, sizes);
        QFETCH(qreal, proposedWidth);
        QFETCH(QSizeF, expected);
        QCOMPARE(TaviFlowLayout::measure(sizes, proposedWidth, 8, 6), expected);
    }

    void place_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<Points>("expected");
        const Qt::LayoutDirection ltr = Qt::LeftToRight;
        const Qt::LayoutDirection rtl = Qt::RightToLeft;
        QTest::newRow("wraps third") << Sizes{{40, 20}, {40, 20}, {40, 20}} << QRectF(0, 0, 100, 50) << ltr
                                     << Points{{0, 0}, {48, 0}, {0, 26}};
        // For place, 100.5 still stays on the line while 100.6 wraps; the next line starts at 10 +
        // 6 = 16.
        QTest::newRow("half point overflow stays") << Sizes{{46, 10}, {46.5, 10}} << QRectF(0, 0, 100, 50) << ltr
                                                   << Points{{0, 0}, {54, 0}};
        QTest::newRow("more than half wraps") << Sizes{{46, 10}, {46.6, 10}} << QRectF(0, 0, 100, 50) << ltr
                                              << Points{{0, 0}, {0, 16}};
        // The 300-wide child wraps to y 16 and forces the next one down to 16 + 12 + 6 = 34.
        QTest::newRow("wide child alone") << Sizes{{10, 10}, {300, 12}, {10, 10}} << QRectF(0, 0, 100, 50) << ltr
                                          << Points{{0, 0}, {0, 16}, {0, 34}};
        // Origins start at the bounds' top-left, and 88 > 60 wraps the second item to y 5 + 26.
        QTest::newRow("offset bounds") << Sizes{{40, 20}, {40, 20}} << QRectF(10, 5, 60, 50) << ltr
                                       << Points{{10, 5}, {10, 31}};
        // Right to left: the same lines, each starting at the right edge.
        QTest::newRow("rtl wraps third") << Sizes{{40, 20}, {30, 20}, {40, 20}} << QRectF(0, 0, 100, 50) << rtl
                                         << Points{{60, 0}, {22, 0}, {60, 26}};
        // The right edge is 10 + 60 = 70, so x is 70 − 40 = 30. The 20-wide item wraps, since 68 >
        // 60, to x 50.
        QTest::newRow("rtl offset bounds") << Sizes{{40, 20}, {20, 20}} << QRectF(10, 5, 60, 50) << rtl
                                           << Points{{30, 5}, {50, 31}};
        // A child wider than the line keeps its right edge at 100, so it starts at the negative x
        // −200.
        QTest::newRow("rtl wide child alone") << Sizes{{10, 10}, {300, 12}} << QRectF(0, 0, 100, 50) << rtl
                                              << Points{{90, 0}, {-200, 16}};
    }
    void place()
    {
        QFETCH(Sizes, sizes);
        QFETCH(QRectF, bounds);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(Points, expected);
        QCOMPARE(TaviFlowLayout::place(sizes, bounds, 8, 6, direction), expected);
    }

    void laysOutQmlChildren()
    {
        QQmlEngine engine;
        engine.addImportPath("qrc:/");
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import TaviKit
            TaviFlowLayout {
                width: 100
                spacing: 8
                lineSpacing: 6
                Rectangle { implicitWidth: 40; implicitHeight: 20 }
                Rectangle { implicitWidth: 40; implicitHeight: 20 }
                Repeater { model: 2; Rectangle { implicitWidth: 40; implicitHeight: 20 } }
                Rectangle { implicitWidth: 40; implicitHeight: 20; visible: false }
            })", QUrl("qrc:/flow.qml"));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *flow = qobject_cast<TaviFlowLayout *>(object.get());
        QVERIFY(flow);
        // Layout runs in the window's polish pass.
        QQuickWindow window;
        window.resize(240, 120);
        // Parenting into a shown window is needed because layout only runs in its polish pass,
        // hence the QTRY waits.
        flow->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Two direct rectangles plus two from the Repeater make four visible items; the hidden one
        // takes no space. At width 100 they fill two lines of 20.
        QTRY_COMPARE(flow->implicitHeight(), 20 + 6 + 20.0);
        // The implicit width is the one-line width, 4 × 40 + 3 × 8 = 184, whatever the set width.
        QCOMPARE(flow->implicitWidth(), 40 * 4 + 8 * 3.0);
        QList<QPointF> origins;
        // The Repeater is itself a child item and is skipped, along with the invisible rectangle.
        for (QQuickItem *child : flow->childItems())
            if (child->isVisible() && !child->inherits("QQuickRepeater"))
                origins.append(child->position());
        QCOMPARE(origins, (Points{{0, 0}, {48, 0}, {0, 26}, {48, 26}}));

        // At 200 all four fit on one 184-wide line, so the height drops to 20.
        flow->setWidth(200);
        QTRY_COMPARE(flow->implicitHeight(), 20.0);
    }

    // In a host that mirrors its layout the lines start at the right edge, and follow the
    // host when it turns the mirroring on or off.
    void followsTheHostsMirroring()
    {
        QQmlEngine engine;
        engine.addImportPath("qrc:/");
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import TaviKit
            Item {
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                Item {
                    TaviFlowLayout {
                        objectName: "flow"
                        width: 100
                        spacing: 8
                        lineSpacing: 6
                        Repeater { model: 3; Rectangle { implicitWidth: 40; implicitHeight: 20 } }
                    }
                }
            })", QUrl("qrc:/mirroredFlow.qml"));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *host = qobject_cast<QQuickItem *>(object.get());
        auto *flow = host->findChild<TaviFlowLayout *>("flow");
        QVERIFY(flow);
        QQuickWindow window;
        window.resize(240, 120);
        host->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto origins = [flow] {
            Points points;
            for (QQuickItem *child : flow->childItems())
                if (!child->inherits("QQuickRepeater"))
                    points.append(child->position());
            return points;
        };
        // The mirroring reaches the flow through the middle Item via childrenInherit: x = 100 − 40
        // = 60, then 60 − 8 − 40 = 12.
        QTRY_COMPARE(origins(), (Points{{60, 0}, {12, 0}, {60, 26}}));

        // Turning mirroring off on the host must re-layout the flow left to right.
        QQmlProperty(host, QStringLiteral("LayoutMirroring.enabled"), qmlContext(host)).write(false);
        QTRY_COMPARE(origins(), (Points{{0, 0}, {48, 0}, {0, 26}}));
    }
};

QTEST_MAIN(TestTaviFlowLayout)
#include "tst_TaviFlowLayout.moc"
