/*
 * Checks text recognition, image offsets and feature prints through TaviVisionServices, mostly
 * with the Tesseract recogniser on images drawn here with QPainter. Helpers render lines of text
 * or seeded random scenes of shapes, and bitmapOf turns any QImage into an RGBA8888
 * TaviBitmapImage with its row stride. Results are checked in normalised coordinates with a
 * lower-left origin. ScriptedRecognizer stands in for the engine to check the order of fallback
 * attempts and which error surfaces when every attempt fails.
 */
#include "TaviKit/SystemAccess/Platform/TaviTesseractRecognizer.h"
#include "TaviKit/SystemAccess/TaviVisionServices.h"
#include "TaviKit/Utilities/TaviPlatformError.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTransform>

#include <functional>

namespace {

// Copies the pixel bytes into the bitmap because `rgba` is a local that dies on return;
// bytesPerLine is passed as the stride so rows are read as QImage laid them out.
TaviBitmapImage bitmapOf(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    return {rgba.width(), rgba.height(), TaviBitmapImage::Format::rgba8888,
            QByteArray(reinterpret_cast<const char *>(rgba.constBits()), rgba.sizeInBytes()), rgba.bytesPerLine()};
}

QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Text lines in `ink` on `paper`, one per entry, 60 px apart.
QImage textImage(const QStringList &lines, QColor ink = Qt::black, QColor paper = Qt::white)
{
    // Two lines give a 640 x 200 image. Line i has its baseline at y = 70 + 60i and starts at x =
    // 40, which the recognition tests use for their expected box positions.
    QImage image(640, 80 + 60 * int(lines.size()), QImage::Format_RGBA8888);
    image.fill(paper);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(ink);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(40, 70 + 60 * i, lines.at(i));
    return image;
}



// A scene with shapes and text everywhere, drawn moved by `offset` (screen pixels).
QImage scene(quint32 seed, QPoint offset = {}, QSize size = {320, 240})
{
    // The same seed always draws the same shapes, and the translation moves every shape and the
    // text together, so scene(7, p) is scene(7) moved by p, with clipped edges and freshly exposed
    // areas left white. Shape positions are drawn from a fixed -20 to 320 by -20 to 240 range
    // whatever `size` is.
    QImage image = whiteImage(size.width(), size.height());
    QPainter painter(&image);
    painter.translate(offset);
    QRandomGenerator random(seed);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 200, random.bounded(60, 255)));
        painter.setPen(Qt::NoPen);
        const QRect rect(random.bounded(-20, 320), random.bounded(-20, 240), random.bounded(8, 60), random.bounded(8, 60));
        if (i % 2)
            painter.drawEllipse(rect);
        else
            painter.drawRect(rect);
    }
    painter.setPen(Qt::black);
    painter.drawText(30, 120, QStringLiteral("registration"));
    return image;
}

// A recogniser that answers from a script, attempt by attempt, and records each attempt.
class ScriptedRecognizer final : public TaviTextRecognizer
{
public:
    // The defaulted equality lets QCOMPARE compare a whole list of attempts against a table row.
    struct Attempt {
        Level level;
        bool cpuOnly;
        bool operator==(const Attempt &) const = default;
    };
    // Attempt n fails with code n + 10 unless it is `succeedAt`.
    explicit ScriptedRecognizer(int succeedAt) : m_succeedAt(succeedAt) {}

    // Attempts are numbered from 1. With succeedAt 2, the first call throws code 11 with "attempt
    // 1" and the second returns one line, "attempt 2", with a 30 x 40 px box at (10, 20) and
    // confidence 0.5. With succeedAt 0 no attempt matches, so every call throws.
    QList<Line> recognize(const TaviBitmapImage &, const QStringList &, Level level, bool cpuOnly) override
    {
        attempts.append({level, cpuOnly});
        const int n = int(attempts.size());
        if (n != m_succeedAt)
            throw TaviPlatformError(QStringLiteral("TaviVisionServices"), n + 10, QStringLiteral("attempt %1").arg(n));
        return {{QStringLiteral("attempt %1").arg(n), QRect(10, 20, 30, 40), 0.5f}};
    }

    // Public so that the test can read the history after recognizeText returns.
    QList<Attempt> attempts;

private:
    int m_succeedAt;
};

} // namespace

class TestTaviVisionServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void recognisesTwoLinesInOrderWithTheirBoxes_data()
    {
        QTest::addColumn<bool>("accurate");
        QTest::newRow("accurate") << true;
        QTest::newRow("fast") << false;
    }
    void recognisesTwoLinesInOrderWithTheirBoxes()
    {
        QFETCH(bool, accurate);
        const QImage image = textImage({QStringLiteral("Quillon keeps circuits"), QStringLiteral("Tor exit in Norway")});
        // A region-qualified code, en-US, is passed as given.
        const TaviOCRResult result = TaviVisionServices::recognizeText(bitmapOf(image), {QStringLiteral("en-US")}, accurate);
        QCOMPARE(result.fullText(), QStringLiteral("Quillon keeps circuits\nTor exit in Norway"));
        QCOMPARE(result.lines.size(), 2);
        const QRectF first = result.lines.at(0).boundingBox;
        const QRectF second = result.lines.at(1).boundingBox;
        for (const TaviOCRLine &line : result.lines) {
            const QRectF box = line.boundingBox;
            QVERIFY2(box.x() >= 0 && box.y() >= 0 && box.right() <= 1 && box.bottom() <= 1, qPrintable(line.text));
            // Confidence is expected above 0.5 and at most 1, and the left edge within 0.02 of 40
            // / 640 = 0.0625.
            QVERIFY(line.confidence > 0.5f && line.confidence <= 1.0f);
            // The text starts 40 px from the left of a 640 px image.
            QVERIFY(qAbs(box.x() - 40.0 / 640) < 0.02);
        }
        // Lower-left origin: the first line lies above the second.
        QVERIFY(first.y() > second.y() + second.height() * 0.5);
        // A line of 32 px type in a 200 px image is 0.1 to 0.25 of its height.
        QVERIFY(first.height() > 0.1 && first.height() < 0.25);
    }

    void readsTurkishWithItsLanguage()
    {
        const QImage image = textImage({QStringLiteral("Güneşli Şişli çarşısı")});
        const TaviOCRResult result = TaviVisionServices::recognizeText(bitmapOf(image), {QStringLiteral("tr")}, true);
        QCOMPARE(result.fullText(), QStringLiteral("Güneşli Şişli çarşısı"));
    }

    // Grey on grey: the accurate level reads at least what the fast one does.
    void lowContrastReadsAtBothLevels_data()
    {
        QTest::addColumn<int>("ink");
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("accurate");
        // Four grey ink and paper pairs, each at both levels, make eight rows named like "130 on
        // 180, accurate".
        for (const auto &[ink, paper] : {std::pair{130, 180}, {150, 175}, {200, 230}, {90, 110}}) {
            for (bool accurate : {true, false})
                QTest::addRow("%d on %d, %s", ink, paper, accurate ? "accurate" : "fast") << ink << paper << accurate;
        }
    }
    void lowContrastReadsAtBothLevels()
    {
        QFETCH(int, ink);
        QFETCH(int, paper);
        QFETCH(bool, accurate);
        const QStringList lines{QStringLiteral("Quillon keeps circuits"), QStringLiteral("Tor exit in Norway")};
        const QImage image = textImage(lines, QColor(ink, ink, ink), QColor(paper, paper, paper));
        const TaviOCRResult result = TaviVisionServices::recognizeText(bitmapOf(image), {QStringLiteral("en")}, accurate);
        QCOMPARE(result.fullText(), lines.join('\n'));
    }

    // Black text on a transparent image, whose transparent pixels are black with no alpha.
    void transparentBackgroundReadsAsWhite_data()
    {
        QTest::addColumn<bool>("accurate");
        QTest::newRow("accurate") << true;
        QTest::newRow("fast") << false;
    }
    void transparentBackgroundReadsAsWhite()
    {
        QFETCH(bool, accurate);
        const QStringList lines{QStringLiteral("Güneşli Şişli çarşısı")};
        const QImage image = textImage(lines, Qt::black, QColor(0, 0, 0, 0));
        // Checks that the corner pixel really is fully transparent, so the row covers a
        // transparent background and not an opaque one.
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        const TaviOCRResult result = TaviVisionServices::recognizeText(bitmapOf(image), {QStringLiteral("tr-TR")}, accurate);
        QCOMPARE(result.fullText(), lines.join('\n'));
    }

    // A page turned upside down or sideways is read upright, boxes on the page as given.
    void turnedPagesReadUpright_data()
    {
        QTest::addColumn<int>("turn"); // clockwise
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("lines");
        const QStringList english{QStringLiteral("Quillon keeps circuits"), QStringLiteral("Tor exit in Norway"),
                                  QStringLiteral("New identity requested")};
        const QStringList turkish{QStringLiteral("Güneşli Şişli çarşısı"), QStringLiteral("Yeni kimlik istendi"),
                                  QStringLiteral("Çıkış ülkesi Norveç")};
        QTest::newRow("upside down") << 180 << "en" << english;
        QTest::newRow("upside down, Turkish") << 180 << "tr" << turkish;
        QTest::newRow("a quarter clockwise") << 90 << "en" << english;
        QTest::newRow("a quarter anticlockwise") << 270 << "en" << english;
    }
    void turnedPagesReadUpright()
    {
        QFETCH(int, turn);
        QFETCH(QString, language);
        QFETCH(QStringList, lines);
        const QImage upright = textImage(lines);
        // QTransform rotates clockwise in y-down image space, and transformed() sizes the result
        // to the turned bounds. For example, a 640 x 260 three-line page turned by 90 becomes 260
        // wide and 640 tall.
        const QImage image = upright.transformed(QTransform().rotate(turn));
        const TaviOCRResult result = TaviVisionServices::recognizeText(bitmapOf(image), {language}, true);
        QCOMPARE(result.fullText(), lines.join('\n'));
        // Each box covers the line's ink on the turned page (lower-left origin).
        for (const TaviOCRLine &line : result.lines) {
            const QRectF box = line.boundingBox;
            // Converts the normalised lower-left box to a y-down pixel rectangle. For example, y
            // 0.7 and height 0.2 in a 200 px tall image give a top of (1 - 0.7 - 0.2) * 200 = 20
            // and a height of 40.
            const QRect pixels(int(box.x() * image.width()), int((1 - box.y() - box.height()) * image.height()),
                               int(box.width() * image.width()), int(box.height() * image.height()));
            int ink = 0;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    ink += image.valid(x, y) && qGray(image.pixel(x, y)) < 128;
            }
            QVERIFY2(ink > 100, qPrintable(line.text));
            // Sideways lines stand taller than wide.
            QCOMPARE(box.height() * image.height() > box.width() * image.width(), turn != 180);
        }
    }

    void aLanguageWithoutDataIsReported_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("named");
        QTest::newRow("German") << QStringList{"de-DE"} << "de-DE";
        QTest::newRow("German after Turkish") << QStringList{"tr", "de"} << "de";
        QTest::newRow("no such language") << QStringList{"en", "xx-YY"} << "xx-YY";
    }
    void aLanguageWithoutDataIsReported()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, named);
        const QImage image = textImage({QStringLiteral("Quillon keeps circuits")});
        try {
            // Expected to fail with code 3, naming the first requested code that has no data,
            // exactly as given: "de" after an installed "tr", and "de-DE" rather than a mapped
            // name.
            TaviVisionServices::recognizeText(bitmapOf(image), languages, true);
            QFAIL("read with another language");
        } catch (const TaviPlatformError &error) {
            QCOMPARE(error.domain(), QStringLiteral("TaviVisionServices"));
            QCOMPARE(error.code(), 3);
            QCOMPARE(error.description(), QStringLiteral("Text recognition has no language data for %1.").arg(named));
        }
        // missingLanguages is expected to list only the codes without data, again as given.
        QCOMPARE(TaviTesseractRecognizer::missingLanguages(languages), QStringList{named});
    }

    void blankImageGivesNoLines()
    {
        // An empty language list is passed; a white page is expected to give no lines and an empty
        // full text.
        const TaviOCRResult result = TaviVisionServices::recognizeText(bitmapOf(whiteImage(400, 200)), {}, true);
        QVERIFY(result.lines.isEmpty());
        QCOMPARE(result.fullText(), QString());
    }

    void fullTextJoinsLinesWithoutTrailingBreak()
    {
        TaviOCRResult result;
        // The boxes are empty and the confidence is 1; only the joining of the text is under test.
        result.lines = {{QStringLiteral("a"), {}, 1}, {QStringLiteral("b"), {}, 1}};
        QCOMPARE(result.fullText(), QStringLiteral("a\nb"));
    }

    void languageCodesMapToTesseractData_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("expected");
        // Expected mapping: no codes give eng, and regions are dropped (en-GB to eng). Order is
        // kept and repeats are kept once ("tr-TR", "en", "en-US" give tur+eng). Script or region
        // picks a variant (zh-Hans to chi_sim, zh-TW to chi_tra, sr-Latn-RS to srp_latn), and an
        // underscore separator is accepted (pt_BR to por). Tesseract's own names pass through, and
        // unknown codes are left out.
        QTest::newRow("none") << QStringList{} << "eng";
        QTest::newRow("english region") << QStringList{"en-GB"} << "eng";
        QTest::newRow("turkish first") << QStringList{"tr-TR", "en", "en-US"} << "tur+eng";
        QTest::newRow("German and Turkish") << QStringList{"de", "tr"} << "deu+tur";
        QTest::newRow("scripts and regions") << QStringList{"zh-Hans", "zh-TW", "sr-Latn-RS", "pt_BR"}
                                             << "chi_sim+chi_tra+srp_latn+por";
        QTest::newRow("Tesseract's own names") << QStringList{"deu", "chi_sim"} << "deu+chi_sim";
        QTest::newRow("no such language left out") << QStringList{"xx", "fr-FR"} << "fra";
    }
    void languageCodesMapToTesseractData()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, expected);
        QCOMPARE(TaviTesseractRecognizer::tesseractLanguages(languages), expected);
    }

    void installedLanguagesAreNotMissing()
    {
        // The install step brings English and Turkish.
        QCOMPARE(TaviTesseractRecognizer::missingLanguages({"en-US", "tr", "tur", "eng"}), QStringList());
    }

    void attemptsFallBackInOrder_data()
    {
        using Level = TaviTextRecognizer::Level;
        using Attempt = ScriptedRecognizer::Attempt;
        QTest::addColumn<bool>("accurate");
        QTest::addColumn<int>("succeedAt");
        QTest::addColumn<QList<Attempt>>("attempts");
        // Expected order for an accurate request: accurate without cpuOnly, accurate with cpuOnly,
        // then fast with cpuOnly. A fast request uses fast for all three. Attempts stop at the
        // first success, so succeedAt 1 leaves a single attempt.
        QTest::newRow("first succeeds") << true << 1 << QList<Attempt>{{Level::accurate, false}};
        QTest::newRow("cpu attempt succeeds")
            << true << 2 << QList<Attempt>{{Level::accurate, false}, {Level::accurate, true}};
        QTest::newRow("fast cpu attempt succeeds")
            << true << 3 << QList<Attempt>{{Level::accurate, false}, {Level::accurate, true}, {Level::fast, true}};
        QTest::newRow("fast throughout")
            << false << 3 << QList<Attempt>{{Level::fast, false}, {Level::fast, true}, {Level::fast, true}};
    }
    void attemptsFallBackInOrder()
    {
        QFETCH(bool, accurate);
        QFETCH(int, succeedAt);
        QFETCH(QList<ScriptedRecognizer::Attempt>, attempts);
        ScriptedRecognizer recognizer(succeedAt);
        const TaviOCRResult result =
            TaviVisionServices::recognizeText(bitmapOf(whiteImage(100, 200)), {}, accurate, recognizer);
        QCOMPARE(recognizer.attempts, attempts);
        QCOMPARE(result.fullText(), QStringLiteral("attempt %1").arg(succeedAt));
        // A 30 x 40 px box at (10, 20) in a 100 x 200 image, origin moved to the lower left.
        QCOMPARE(result.lines.at(0).boundingBox, QRectF(0.1, 0.7, 0.3, 0.2));
    }

    void allAttemptsFailingReportTheLastError()
    {
        // A succeedAt of 0 never matches an attempt number, so all three attempts throw. The third
        // error, code 13 with "attempt 3", is expected to reach the caller unchanged.
        ScriptedRecognizer recognizer(0);
        try {
            TaviVisionServices::recognizeText(bitmapOf(whiteImage(10, 10)), {}, true, recognizer);
            QFAIL("recognition succeeded");
        } catch (const TaviPlatformError &error) {
            QCOMPARE(error.domain(), QStringLiteral("TaviVisionServices"));
            QCOMPARE(error.code(), 13);
            QCOMPARE(error.description(), QStringLiteral("attempt 3"));
        }
        QCOMPARE(recognizer.attempts.size(), 3);
    }

    void tesseractRefusesAnEmptyImage()
    {
        TaviTesseractRecognizer recognizer;
        // A default-constructed bitmap is taken as empty, and the engine itself is expected to
        // throw rather than return no lines.
        QVERIFY_THROWS_EXCEPTION(TaviPlatformError,
                                 recognizer.recognize(TaviBitmapImage(), {}, TaviTextRecognizer::Level::fast, false));
    }

    void offsetFindsTheShift_data()
    {
        QTest::addColumn<QPoint>("drawnMove"); // in screen pixels, y down
        QTest::addColumn<QPointF>("expected"); // x right, y up
        // A screen move of (12, 7) is expected back as (12, -7): x is kept and y is negated for
        // the y-up result.
        QTest::newRow("right and down") << QPoint(12, 7) << QPointF(12, -7);
        QTest::newRow("left and up") << QPoint(-9, -15) << QPointF(-9, 15);
        QTest::newRow("none") << QPoint(0, 0) << QPointF(0, 0);
    }
    void offsetFindsTheShift()
    {
        QFETCH(QPoint, drawnMove);
        QFETCH(QPointF, expected);
        const QPointF offset =
            TaviVisionServices::translationalOffset(bitmapOf(scene(7)), bitmapOf(scene(7, drawnMove)));
        QCOMPARE(offset, expected);
    }

    void offsetOfFlatImagesIsZero()
    {
        // Flat images are expected to give a zero offset rather than an error, while an empty
        // first image is expected to throw.
        QCOMPARE(TaviVisionServices::translationalOffset(bitmapOf(whiteImage(120, 80)), bitmapOf(whiteImage(120, 80))),
                 QPointF(0, 0));
        QVERIFY_THROWS_EXCEPTION(TaviPlatformError,
                                 TaviVisionServices::translationalOffset(TaviBitmapImage(), bitmapOf(whiteImage(4, 4))));
    }

    void featurePrintTellsANearCopyFromAnotherImage()
    {
        const QImage original = scene(3);
        // A near copy: halved, brought back to size and a little brighter.
        QImage nearCopy = original.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        {
            QPainter painter(&nearCopy);
            painter.fillRect(nearCopy.rect(), QColor(255, 255, 255, 20));
        }
        const TaviImageFeaturePrint print = TaviVisionServices::featurePrint(bitmapOf(original));
        const float toCopy = print.distance(TaviVisionServices::featurePrint(bitmapOf(nearCopy)));
        const float toOther = print.distance(TaviVisionServices::featurePrint(bitmapOf(scene(4))));
        // A print is expected to hold elementCount values and to sit at distance 0 from itself,
        // with a near copy under 0.25 and another scene over 0.5.
        QCOMPARE(print.data().size(), TaviImageFeaturePrint::elementCount);
        QCOMPARE(print.distance(print), 0.0f);
        QVERIFY2(toCopy < 0.25f, qPrintable(QString::number(toCopy)));
        QVERIFY2(toOther > 0.5f, qPrintable(QString::number(toOther)));
    }

    void featurePrintOfNoImageFails()
    {
        try {
            TaviVisionServices::featurePrint(TaviBitmapImage());
            QFAIL("a print of no image");
        } catch (const TaviPlatformError &error) {
            QCOMPARE(error.domain(), QStringLiteral("TaviVisionServices"));
            // An empty image is expected to fail with code 1 and this fixed description.
            QCOMPARE(error.code(), 1);
            QCOMPARE(error.description(), QStringLiteral("Could not compute image feature print."));
        }
    }

    void bitmapRejectsShortPixelData()
    {
        // A 2 x 2 rgb888 image needs 2 * 2 * 3 = 12 bytes, so 11 bytes gives a null bitmap and 12
        // does not; a zero width is null even when enough bytes are given.
        QVERIFY(TaviBitmapImage(2, 2, TaviBitmapImage::Format::rgb888, QByteArray(11, 0)).isNull());
        QVERIFY(!TaviBitmapImage(2, 2, TaviBitmapImage::Format::rgb888, QByteArray(12, 0)).isNull());
        QVERIFY(TaviBitmapImage(0, 2, TaviBitmapImage::Format::gray8, QByteArray(12, 0)).isNull());
    }
};

QTEST_MAIN(TestTaviVisionServices)
#include "tst_TaviVisionServices.moc"
