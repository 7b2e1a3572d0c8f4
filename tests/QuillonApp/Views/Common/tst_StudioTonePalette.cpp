// The one mapping from a presenter's tone to a colour.

#include "QuillonApp/Views/Common/StudioTonePalette.h"
#include "TaviKit/Design/TaviGlassTokens.h"

#include <QTest>

// Checks both the static lookup and the instance method that QML calls, for all six tones.
class tst_StudioTonePalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyToneHasItsColour_data()
    {
        QTest::addColumn<StudioTone>("tone");
        QTest::addColumn<QColor>("expected");
        // An arbitrary accent colour. Only the accent tone should return it unchanged; the other
        // tones map to fixed design tokens.
        const QColor accent(40, 90, 200);
        QTest::newRow("accent") << StudioTone::accent << accent;
        QTest::newRow("success") << StudioTone::success << TaviGlassTokens::success();
        QTest::newRow("warning") << StudioTone::warning << TaviGlassTokens::warning();
        QTest::newRow("danger") << StudioTone::danger << TaviGlassTokens::danger();
        QTest::newRow("muted") << StudioTone::muted << TaviGlassTokens::textMuted();
        QTest::newRow("neutral: the secondary text") << StudioTone::neutral << TaviGlassTokens::textSecondary();
    }
    void everyToneHasItsColour()
    {
        QFETCH(StudioTone, tone);
        QFETCH(QColor, expected);
        const QColor accent(40, 90, 200);
        QCOMPARE(StudioTonePalette::colorOf(tone, accent), expected);
        // QML hands the tone over as the number it reads.
        QCOMPARE(StudioTonePalette().color(int(tone), accent), expected);
    }
};

// The test only compares colours, so it runs without a GUI application.
QTEST_GUILESS_MAIN(tst_StudioTonePalette)
#include "tst_StudioTonePalette.moc"
