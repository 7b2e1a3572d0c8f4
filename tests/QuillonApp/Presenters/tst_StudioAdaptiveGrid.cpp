/*
 * Checks how StudioAdaptiveGrid turns a width into a column count and a column width. The expected
 * counts fit floor((width + spacing) / (minimum + spacing)), with a floor of 1 and a ceiling of
 * int's maximum.
 */
#include "QuillonApp/Presenters/ExitCountryGrid.h"
#include "QuillonApp/Presenters/StudioAdaptiveGrid.h"

#include <QTest>

#include <cmath>
#include <limits>

// The adaptive grids' columns and column width for a width.
class tst_StudioAdaptiveGrid : public QObject
{
    Q_OBJECT

private slots:
    void adaptiveColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("columns");
        const double inf = std::numeric_limits<double>::infinity();
        // For example, (318 + 8) / 163 gives 2, but 317 gives 1.99 and so 1 column. A width of 700
        // gives 4.34, so 4 columns. Zero, negative, NaN and infinite widths, and a zero column
        // plus spacing, all give 1.
        QTest::newRow("narrower than a column") << 100.0 << 155.0 << 8.0 << 1;
        QTest::newRow("one column exactly") << 155.0 << 155.0 << 8.0 << 1;
        QTest::newRow("just short of two") << 317.0 << 155.0 << 8.0 << 1;
        QTest::newRow("two exactly") << 318.0 << 155.0 << 8.0 << 2;
        QTest::newRow("card width 700") << 700.0 << 155.0 << 8.0 << 4;
        QTest::newRow("popover content 290") << 290.0 << 62.0 << 6.0 << 4;
        QTest::newRow("zero width") << 0.0 << 155.0 << 8.0 << 1;
        QTest::newRow("negative width") << -40.0 << 155.0 << 8.0 << 1;
        QTest::newRow("not a number") << std::nan("") << 155.0 << 8.0 << 1;
        QTest::newRow("infinite width") << inf << 155.0 << 8.0 << 1;
        QTest::newRow("column without room") << 300.0 << 0.0 << 0.0 << 1;
        QTest::newRow("beyond int") << 1e300 << 1.0 << 0.0 << std::numeric_limits<int>::max();
    }

    void adaptiveColumns()
    {
        QFETCH(double, width);
        QFETCH(double, minimum);
        QFETCH(double, spacing);
        QTEST(StudioAdaptiveGrid::columnCount(width, minimum, spacing), "columns");
    }

    void adaptiveColumnWidth()
    {
        QCOMPARE(ExitCountryGrid::columns(700), 4);
        // Four columns share 700 less three gaps of 8, so 676 / 4 = 169. A width of 10 cannot hold
        // the gaps, and the result clamps to 0.
        QCOMPARE(StudioAdaptiveGrid::columnWidth(700, 4, 8), 169.0);
        QCOMPARE(StudioAdaptiveGrid::columnWidth(100, 1, 8), 100.0);
        QCOMPARE(StudioAdaptiveGrid::columnWidth(10, 4, 8), 0.0);
    }
};

QTEST_GUILESS_MAIN(tst_StudioAdaptiveGrid)
#include "tst_StudioAdaptiveGrid.moc"
