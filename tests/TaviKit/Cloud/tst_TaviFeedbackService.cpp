/*
 * Unit tests for the static helpers of TaviFeedbackService that need no server: base-URL
 * resolution, app-name slugs, the OS description, the browser feedback URL, clipboard screenshots,
 * feedback kinds, localized error texts and size formatting. Each data-driven slot pairs a `_data`
 * table with a body that QFETCHes one row and checks one result. The test object registers itself
 * as the https URL handler, so opening a browser only appends the URL to m_opened and nothing is
 * launched.
 */
#include "QuillonTestEnvironment.h"
#include "TaviKit/Cloud/TaviFeedbackService.h"
#include "TaviKit/Platform/TaviUserDefaults.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <QUrlQuery>

namespace {

// Sentinel meaning "not given" in the QString columns, since a QTest column cannot hold an
// optional. Depending on the column it means the variable is unset, no stored default is written,
// or no override argument is passed.
const QString kUnset = QStringLiteral("<unset>");

// Serializes the image into an in-memory buffer using the named Qt image format and returns the
// bytes. If the save fails, the array comes back empty.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 7x5 image in a single colour, so a screenshot that went through format conversion can still be
// checked by its size and by any one pixel.
QImage sampleImage()
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    return image;
}

} // namespace

class TestTaviFeedbackService : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // Stands in for the browser.
    void openUrl(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    void baseURLResolution_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString builtIn = TaviFeedbackService::defaultBaseURL();
        QTest::newRow("blank override, nothing else") << " \n " << kUnset << kUnset << builtIn;
        QTest::newRow("override trimmed of blanks and slash") << "  https://fb.test/ \n" << kUnset << kUnset << "https://fb.test";
        QTest::newRow("override of one slash") << "/" << kUnset << kUnset << "";
        QTest::newRow("override beats environment") << "https://a.test" << "https://b.test" << kUnset << "https://a.test";
        QTest::newRow("environment beats stored") << kUnset << "https://env.test/" << "https://stored.test" << "https://env.test";
        QTest::newRow("stored default") << kUnset << kUnset << "https://stored.test//" << "https://stored.test";
        QTest::newRow("blank stored default") << kUnset << kUnset << "   " << builtIn;
        QTest::newRow("http on loopback") << kUnset << "http://127.0.0.1:8080/" << kUnset << "http://127.0.0.1:8080";
        QTest::newRow("http on localhost") << kUnset << kUnset << "http://localhost:9" << "http://localhost:9";
        QTest::newRow("plain http elsewhere is refused") << kUnset << "http://example.com" << "https://stored.test" << builtIn;
        QTest::newRow("other schemes are refused") << kUnset << kUnset << "file:///etc" << builtIn;
        QTest::newRow("no host is refused") << kUnset << "https:" << kUnset << builtIn;
    }
    void baseURLResolution()
    {
        QFETCH(QString, override);
        QFETCH(QString, environment);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QuillonTestEnvironment env;
        const char *variable = "BRIMSTEAD_FEEDBACK_BASE_URL";
        // The variable is set or removed for every row, and removed again at the end, so no row
        // leaks into the next one.
        if (environment == kUnset)
            qunsetenv(variable);
        else
            qputenv(variable, environment.toUtf8());
        if (stored != kUnset)
            TaviUserDefaults::setValue(TaviFeedbackService::baseURLDefaultsKey(), stored);
        // kUnset becomes std::nullopt, meaning no override at all. That differs from passing a
        // blank or empty override string, which the table treats separately.
        const auto argument = override == kUnset ? std::nullopt : std::optional<QString>(override);
        QCOMPARE(TaviFeedbackService::resolvedBaseURL(argument), expected);
        qunsetenv(variable);
    }

    void slugs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("spaces dropped") << "Quillon Studio" << "quillonstudio";
        QTest::newRow("punctuation only") << "!!! -- ..." << "";
        QTest::newRow("other scripts kept") << "Çay Saati 2 ★" << "çaysaati2";
        QTest::newRow("dotted capital I") << "İstanbul" << QString("i\u0307stanbul");
    }
    void slugs()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(TaviFeedbackService::normalizedAppSlug(name), slug);
    }

    // Only the two ends are pinned because the middle depends on the machine. The description must
    // start with the product name and end with the CPU architecture in parentheses.
    void osDescriptionNamesThisSystem()
    {
        const QString os = TaviFeedbackService::currentOSDescription();
        QVERIFY(os.startsWith(QSysInfo::prettyProductName()));
        QVERIFY(os.endsWith("(" + QSysInfo::currentCpuArchitecture() + ")"));
    }

    // The `keys` column lists query items in order. A bare "os" stands for the os item, whose
    // value is checked separately. The path segment comes from the language, and Turkish uses a
    // localized path. An empty version drops the version item, and a name without letters drops
    // the app item.
    void webFeedbackURL_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("new app idea, English")
            << "Quillon" << "1.2.0" << int(TaviFeedbackKind::newApp) << int(TaviLanguage::en) << "/en/feedback"
            << QStringList{"type=new_app", "source=desktop_app", "os", "app=quillon", "version=1.2.0"};
        QTest::newRow("Turkish page") << "Quillon" << "1.0" << int(TaviFeedbackKind::bug) << int(TaviLanguage::tr)
                                      << "/tr/geri-bildirim"
                                      << QStringList{"type=bug", "source=desktop_app", "os", "app=quillon", "version=1.0"};
        QTest::newRow("Portuguese (Brazil), no version") << "Quillon" << "" << int(TaviFeedbackKind::general)
                                                         << int(TaviLanguage::ptBR) << "/pt-BR/feedback"
                                                         << QStringList{"type=general", "source=desktop_app", "os", "app=quillon"};
        QTest::newRow("name without letters") << "!!!" << "2.0.0" << int(TaviFeedbackKind::feature) << int(TaviLanguage::de)
                                              << "/de/feedback"
                                              << QStringList{"type=feature", "source=desktop_app", "os", "version=2.0.0"};
    }
    void webFeedbackURL()
    {
        QFETCH(QString, appName);
        QFETCH(QString, version);
        QFETCH(int, kind);
        QFETCH(int, language);
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        const auto url = TaviFeedbackService::webFeedbackURL(appName, version, TaviFeedbackKind::Value(kind),
                                                             TaviLanguage::Value(language), QString("https://fb.test/"));
        QVERIFY(url.has_value());
        QCOMPARE(url->host(), QString("fb.test"));
        QCOMPARE(url->path(), path);
        QStringList seen;
        // Decoding fully and recording names in sequence pins both the order of the query items
        // and their values.
        for (const auto &[name, value] : QUrlQuery(*url).queryItems(QUrl::FullyDecoded)) {
            if (name == "os")
                QCOMPARE(value, TaviFeedbackService::currentOSDescription());
            seen << (name == "os" ? name : name + "=" + value);
        }
        QCOMPARE(seen, keys);
        // The encoded wire form may hold neither a raw space nor '+', so spaces in the OS
        // description must be percent-encoded rather than written as '+'.
        const QString wire = url->toString(QUrl::FullyEncoded);
        QVERIFY(!wire.contains(' ') && !wire.contains('+'));
    }

    // A base of "/" trims to nothing and has no host, so no URL is built. openInBrowser with that
    // base must open nothing, which leaves only the second call to reach openUrl.
    void noURLWithoutAHost()
    {
        QCOMPARE(TaviFeedbackService::webFeedbackURL("Quillon", "1", TaviFeedbackKind::bug, TaviLanguage::en, QString("/")),
                 std::nullopt);
        m_opened.clear();
        // Routes https URLs to this object's openUrl slot instead of a browser. The handler is
        // removed before the checks so it does not stay registered for later tests.
        QDesktopServices::setUrlHandler("https", this, "openUrl");
        TaviFeedbackService::openInBrowser("Quillon", "1", TaviFeedbackKind::bug, TaviLanguage::en, QString("/"));
        TaviFeedbackService::openInBrowser("Quillon", "1.0.0", TaviFeedbackKind::bug, TaviLanguage::en,
                                           QString("https://fb.test"));
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].path(), QString("/en/feedback"));
    }

    // PNG bytes are expected to pass through unchanged, while TIFF or plain image data is
    // re-encoded as PNG. An empty PNG payload, or text alone, gives no screenshot.
    void screenshotFromClipboard_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("found");
        QTest::newRow("png used unchanged") << "png" << true;
        QTest::newRow("tiff turned into png") << "tiff" << true;
        QTest::newRow("any image turned into png") << "image" << true;
        QTest::newRow("empty png only") << "empty" << false;
        QTest::newRow("text only") << "text" << false;
    }
    void screenshotFromClipboard()
    {
        QFETCH(QString, format);
        QFETCH(bool, found);
        // setMimeData takes ownership of the QMimeData, so it is not deleted here.
        auto *mime = new QMimeData;
        const QByteArray png = encoded(sampleImage(), "PNG");
        if (format == "png")
            mime->setData("image/png", png);
        else if (format == "tiff")
            mime->setData("image/tiff", encoded(sampleImage(), "TIFF"));
        else if (format == "image")
            mime->setImageData(sampleImage());
        else if (format == "empty")
            mime->setData("image/png", QByteArray());
        else
            mime->setText("no picture");
        QGuiApplication::clipboard()->setMimeData(mime);

        const auto shot = TaviFeedbackService::readScreenshotFromPasteboard();
        QCOMPARE(shot.has_value(), found);
        if (!found)
            return;
        QCOMPARE(shot->mimeType, QString("image/png"));
        // Only the shape of the generated name is fixed: "clipboard-", some digits, then ".png".
        QVERIFY(QRegularExpression("^clipboard-\\d+\\.png$").match(shot->filename).hasMatch());
        // Only the png row can be compared byte for byte. The converted rows are checked by
        // decoding the result instead.
        if (format == "png")
            QCOMPARE(shot->data, png);
        const QImage decoded = QImage::fromData(shot->data, "PNG");
        QCOMPARE(decoded.size(), QSize(7, 5));
        QCOMPARE(decoded.pixelColor(3, 2), QColor(10, 20, 30));
    }

    // allCases must list the raw values in this order. fromRaw is case-sensitive, so "Bug" is
    // rejected.
    void kinds()
    {
        QStringList raw;
        for (TaviFeedbackKind kind : TaviFeedbackKind::allCases())
            raw << kind.rawValue();
        QCOMPARE(raw, QStringList({"bug", "feature", "new_app", "general"}));
        QCOMPARE(TaviFeedbackKind::fromRaw("new_app"), std::optional<TaviFeedbackKind>(TaviFeedbackKind::newApp));
        QCOMPARE(TaviFeedbackKind::fromRaw("Bug"), std::nullopt);
        QCOMPARE(TaviFeedbackKind(TaviFeedbackKind::feature).title(TaviLanguage::tr), QString("Özellik & İyileştirme"));
        QCOMPARE(TaviFeedbackKind(TaviFeedbackKind::newApp).title(TaviLanguage::en), QString("New App Idea"));
        QCOMPARE(TaviFeedbackKind(TaviFeedbackKind::general).symbolName(), QString("bubble.left.and.bubble.right.fill"));
    }

    // `which` indexes the errors array built in errorDescriptions, 0 through 6. A server rejection
    // returns the server's own text whatever the language. A network failure embeds its detail in
    // parentheses inside the localized sentence.
    void errorDescriptions_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("too many") << 0 << int(TaviLanguage::en) << "You can attach up to 5 screenshots.";
        QTest::newRow("too many tr") << 0 << int(TaviLanguage::tr) << "En fazla 5 ekran görüntüsü ekleyebilirsiniz.";
        QTest::newRow("too large") << 1 << int(TaviLanguage::en) << "Each screenshot must be smaller than 5 MB.";
        QTest::newRow("server text in any language") << 2 << int(TaviLanguage::tr) << "Sunucu: spam";
        QTest::newRow("network") << 3 << int(TaviLanguage::en)
                                 << "Could not reach brimstead.com (timed out). You can open the feedback page in your browser instead.";
        QTest::newRow("network tr") << 3 << int(TaviLanguage::tr)
                                    << "brimstead.com adresine ulaşılamadı (timed out). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.";
        QTest::newRow("endpoint") << 4 << int(TaviLanguage::en) << "Feedback server address could not be resolved.";
        QTest::newRow("email tr") << 5 << int(TaviLanguage::tr) << "Lütfen geçerli bir e-posta adresi girin.";
        QTest::newRow("short") << 6 << int(TaviLanguage::en) << "Please write a bit more detail (at least 10 characters).";
    }
    void errorDescriptions()
    {
        QFETCH(int, which);
        QFETCH(int, language);
        QFETCH(QString, expected);
        // The order of this array must match the `which` values in errorDescriptions_data.
        const TaviFeedbackError errors[] = {
            TaviFeedbackError::tooManyScreenshots(5), TaviFeedbackError::screenshotTooLarge(5),
            TaviFeedbackError::serverRejected("Sunucu: spam"), TaviFeedbackError::networkFailure("timed out"),
            TaviFeedbackError::invalidEndpoint(), TaviFeedbackError::invalidEmail(), TaviFeedbackError::messageTooShort(),
        };
        QCOMPARE(errors[which].description(TaviLanguage::Value(language)), expected);
    }

    // The display name is trimmed of surrounding blanks and the newline, and is used instead of
    // the fallback. 1234567 bytes shows as "1.2 MB" whether divided by 10^6 (1.23) or 2^20 (1.18),
    // so the row does not pin the unit base.
    void appNameAndSize()
    {
        QGuiApplication::setApplicationDisplayName(" Quillon Studio \n");
        QCOMPARE(TaviFeedbackService::resolvedCurrentAppName("Fallback"), QString("Quillon Studio"));
        const TaviFeedbackScreenshot shot{QUuid::createUuid(), "a.png", "image/png", QByteArray(1234567, 'x')};
        QCOMPARE(shot.formattedSize(), QString("1.2 MB"));
    }

private:
    // URLs that QDesktopServices handed to openUrl, in call order.
    QList<QUrl> m_opened;
};

// QTEST_MAIN creates a GUI application object here, which QGuiApplication::clipboard() needs.
QTEST_MAIN(TestTaviFeedbackService)
#include "tst_TaviFeedbackService.moc"
