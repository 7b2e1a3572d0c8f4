/*
 * Checks TaviFeedbackSheetState, the state behind a feedback sheet: kind chips, the text fields,
 * screenshots pasted or picked from disk, submission to a scripted HTTP server, the receipt, and
 * opening the web form. makeSheet wires each sheet to fake clipboard and file-chooser services
 * that read this test object's fields. A test therefore sets m_clipboard or m_chosen before it
 * calls pasteFromClipboard or pickScreenshotsFromDisk. Files are written into a temporary folder,
 * and http URLs opened through QDesktopServices go to a recorder. init resets all of these before
 * every test function.
 */
#include "DesignViewsUrlRecorder.h"
#include "QuillonTestEnvironment.h"
#include "TaviKit/Cloud/TaviFeedbackError.h"
#include "TaviKit/Design/Suite/TaviFeedbackSheetState.h"
#include "TaviScriptedHttpServer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The per-screenshot size limit, 5 * 1024 * 1024 = 5,242,880 bytes. The paste rows show that
// exactly this size is accepted and one byte more is refused.
constexpr qsizetype kLimit = 5 * 1024 * 1024;

// Only the size matters to the limit checks: the content is filler and the name and type are
// fixed. Each call gets a fresh id, so two shots never collide when tiles are removed by id.
TaviFeedbackScreenshot shot(qsizetype bytes)
{
    return {QUuid::createUuid(), QStringLiteral("clipboard-1.png"), QStringLiteral("image/png"), QByteArray(bytes, 'x')};
}

// Expected English error texts, compared exactly against errorText().
QString tooMany()
{
    return QStringLiteral("You can attach up to 5 screenshots.");
}

QString tooLarge()
{
    return QStringLiteral("Each screenshot must be smaller than 5 MB.");
}

} // namespace

class tst_TaviFeedbackSheetState : public QObject
{
    Q_OBJECT

    QuillonTestEnvironment m_env;
    // Holds every file the tests write. QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_files;
    DesignViewsUrlRecorder m_recorder;
    // What the next paste finds, and how often the clipboard was read.
    std::optional<TaviFeedbackScreenshot> m_clipboard;
    // Lets a test tell a refusal made before the clipboard was consulted (0 reads) from one made
    // after reading it (1 read).
    int m_clipboardReads = 0;
    QList<QUrl> m_chosen;

    // The services capture this, so a sheet must not outlive the test object. The empty
    // std::function passed below is the sheet's second constructor argument.
    std::unique_ptr<TaviFeedbackSheetState> makeSheet(TaviLanguage language = TaviLanguage::en,
                                                      std::optional<QString> baseURL = std::nullopt)
    {
        TaviFeedbackSheetState::Services services;
        services.readClipboard = [this] {
            ++m_clipboardReads;
            return m_clipboard;
        };
        // Always answers with a list, never nullopt, so an empty m_chosen behaves as choosing
        // nothing rather than cancelling.
        services.chooseFiles = [this] { return std::optional(m_chosen); };
        return std::make_unique<TaviFeedbackSheetState>(
            TaviFeedbackSheetState::Inputs{.appName = QStringLiteral("Quillon"),
                                           .version = {QStringLiteral("1.4.2"), QStringLiteral("42")},
                                           .language = language,
                                           .baseURL = baseURL},
            std::function<void()>(), services);
    }

    // Writes `bytes` filler bytes and stops the whole run with qFatal on a short write, since
    // every later size check would otherwise be meaningless.
    QUrl file(const QString &name, qsizetype bytes)
    {
        QFile f(m_files.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(bytes, 'p')) != bytes)
            qFatal("cannot write %s", qPrintable(name));
        return QUrl::fromLocalFile(f.fileName());
    }

    static void fill(TaviFeedbackSheetState &sheet, int count)
    {
        for (int i = 0; i < count; ++i)
            sheet.addChosenFiles({QUrl::fromLocalFile(QStringLiteral(QUILLON_TEST_FIXTURES) + "/none")});
    }

    // Adds `count` 10-byte files named present-0.png, present-1.png and so on, and checks that all
    // of them were taken. A count of 0 adds an empty list.
    void attach(TaviFeedbackSheetState &sheet, int count)
    {
        QList<QUrl> files;
        for (int i = 0; i < count; ++i)
            files << file(QStringLiteral("present-%1.png").arg(i), 10);
        sheet.addChosenFiles(files);
        QCOMPARE(sheet.screenshots().size(), count);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TaviLanguage::setCurrent(TaviLanguage::en);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_recorder, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    void init()
    {
        m_clipboard.reset();
        m_clipboardReads = 0;
        m_chosen.clear();
        m_recorder.urls.clear();
    }

    void newSheetStartsEmpty()
    {
        auto sheet = makeSheet();
        // The default kind is "feature", which is chip 1 of the four. Chip 0 stays unselected.
        QCOMPARE(sheet->kindRaw(), QStringLiteral("feature"));
        QVERIFY(sheet->email().isEmpty() && sheet->senderName().isEmpty() && sheet->subject().isEmpty()
                && sheet->message().isEmpty());
        QVERIFY(sheet->screenshots().isEmpty());
        QVERIFY(!sheet->statusHint() && !sheet->errorMessage() && !sheet->receipt() && !sheet->isSubmitting());
        const auto chips = sheet->kindChips();
        QCOMPARE(chips.size(), 4);
        QVERIFY(chips.at(1).selected && !chips.at(0).selected);
        QCOMPARE(chips.at(1).symbolColor, TaviProductPalette(TaviProductPalette::deepCobalt).accentColor());
    }

    void paste_data()
    {
        // Each row sets the screenshots already attached and the clipboard image size, then gives
        // the expected clipboard reads, attachment count, error and hint.
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("clipboardBytes"); // -1: no image
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("attached"); // afterwards
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("hint");
        const QString earlier = QStringLiteral("Screenshot pasted from clipboard.");
        const QString none = QStringLiteral(
            "No image found on the clipboard right now. Take a screenshot first, then click Paste.");
        // With five already attached, the paste is refused before the clipboard is read: reads 0,
        // error tooMany, and the earlier hint stays.
        QTest::newRow("five present") << 5 << 100 << 0 << 5 << tooMany() << earlier;
        // An empty clipboard replaces the hint and sets no error.
        QTest::newRow("no image") << 0 << -1 << 1 << 0 << "" << none;
        QTest::newRow("exactly the limit") << 0 << int(kLimit) << 1 << 1 << "" << earlier;
        // A 5,242,881-byte image is read once, refused with tooLarge, and leaves the earlier
        // paste's hint unchanged.
        QTest::newRow("one byte more") << 0 << int(kLimit + 1) << 1 << 0 << tooLarge() << earlier;
    }
    void paste()
    {
        QFETCH(int, present);
        QFETCH(int, clipboardBytes);
        QFETCH(int, reads);
        QFETCH(int, attached);
        QFETCH(QString, error);
        QFETCH(QString, hint);
        auto sheet = makeSheet();
        // An earlier paste leaves its hint.
        m_clipboard = shot(10);
        sheet->pasteFromClipboard();
        // Removing the pasted tile keeps its hint but frees the slot, so `present` alone decides
        // how many are attached.
        sheet->removeScreenshot(sheet->tiles().at(0).id);
        attach(*sheet, present);
        // Counts only the paste under test, not the earlier one.
        m_clipboardReads = 0;
        m_clipboard = clipboardBytes < 0 ? std::nullopt : std::optional(shot(clipboardBytes));
        sheet->pasteFromClipboard();
        QCOMPARE(m_clipboardReads, reads);
        QCOMPARE(sheet->screenshots().size(), attached);
        QCOMPARE(sheet->errorText(), error);
        QCOMPARE(sheet->statusHintText(), hint);
    }

    void pickStopsAtFiveAndRefusesLargeFilesUnread()
    {
        auto sheet = makeSheet();
        attach(*sheet, 3);
        // Were the last two measured, the error would name their size.
        m_chosen = {file("a.png", 10), file("b.png", 10), file("c.png", kLimit + 1), file("d.png", kLimit + 1)};
        sheet->pickScreenshotsFromDisk();
        QCOMPARE(sheet->screenshots().size(), 5);
        QCOMPARE(sheet->errorText(), tooMany());

        auto other = makeSheet();
        // A refused file in the middle does not stop the rest: last.png still lands at index 1,
        // and the error reports the size.
        m_chosen = {file("first.png", 10), file("big.png", kLimit + 1), file("last.png", 10)};
        other->pickScreenshotsFromDisk();
        QCOMPARE(other->screenshots().size(), 2);
        QCOMPARE(other->screenshots().at(1).filename, QStringLiteral("last.png"));
        QCOMPARE(other->errorText(), tooLarge());
        QVERIFY(!other->statusHint()); // picking sets no hint
    }

    // A missing path, a directory, an empty file and a non-local URL are all skipped without an
    // error. Only ok.png is attached.
    void pickSkipsWhatCannotBeRead()
    {
        auto sheet = makeSheet();
        // Creates a directory that merely has an image name.
        QDir(m_files.path()).mkpath("folder.png");
        m_chosen = {QUrl::fromLocalFile(m_files.filePath("missing.png")), QUrl::fromLocalFile(m_files.filePath("folder.png")),
                    file("empty.png", 0), QUrl(QStringLiteral("https://example.invalid/x.png")), file("ok.png", 3)};
        sheet->pickScreenshotsFromDisk();
        QCOMPARE(sheet->screenshots().size(), 1);
        QVERIFY(!sheet->errorMessage());
    }

    void sparseSixGigabyteFileIsRefusedWithoutReading()
    {
        QFile sparse(m_files.filePath("huge.png"));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // 6 * 1024^3 = 6,442,450,944 bytes, which does not fit in int, hence the qint64. The
        // refusal has to come from the file's size, since its contents are never read in this
        // test.
        QVERIFY(sparse.resize(qint64(6) * 1024 * 1024 * 1024));
        sparse.close();
        auto sheet = makeSheet();
        sheet->addChosenFiles({QUrl::fromLocalFile(sparse.fileName())});
        QVERIFY(sheet->screenshots().isEmpty());
        QCOMPARE(sheet->errorText(), tooLarge());
    }

    void mimeTypesFollowTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::newRow("JPG") << "shot.JPG" << "image/jpeg";
        QTest::newRow("jpeg") << "shot.jpeg" << "image/jpeg";
        QTest::newRow("webp") << "shot.webp" << "image/webp";
        QTest::newRow("gif") << "shot.gif" << "image/gif";
        QTest::newRow("png") << "shot.png" << "image/png";
        QTest::newRow("other") << "shot.bmp" << "image/png";
        QTest::newRow("none") << "shot" << "image/png";
    }
    void mimeTypesFollowTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        auto sheet = makeSheet();
        sheet->addChosenFiles({file(name, 4)});
        // value(0) yields a default screenshot when nothing was attached, so a failure shows as a
        // mismatch rather than a crash.
        QCOMPARE(sheet->screenshots().value(0).mimeType, mime);
        QCOMPARE(sheet->screenshots().value(0).filename, name);
    }

    void submitSendsWhatWasThereAndShowsTheReceipt()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        TaviScriptedHttpServer::Reply reply = TaviScriptedHttpServer::Reply::json(
            200, R"({"reference_code":"FB-77","attachments_count":1,"message":"Got it."})");
        // A held reply keeps the request open until release(), so the test can watch isSubmitting
        // and edit the message mid-upload.
        reply.held = true;
        server.setReply("/api/v1/feedback", reply);
        auto sheet = makeSheet(TaviLanguage::en, server.url().toString());
        sheet->selectKind(QStringLiteral("bug"));
        sheet->setEmail(QStringLiteral("ada@example.com"));
        sheet->setSenderName(QStringLiteral("Ada"));
        sheet->setSubject(QStringLiteral("Map freezes"));
        sheet->setMessage(QStringLiteral("The map stops after a new identity."));
        m_clipboard = shot(64);
        sheet->pasteFromClipboard();

        sheet->submitFeedback();
        QVERIFY(sheet->isSubmitting());
        sheet->submitFeedback(); // Send is disabled: no second upload
        QTRY_COMPARE(server.requestCount("/api/v1/feedback"), 1);
        // The edit comes after the request was sent. The body checks below show that it was not
        // included.
        sheet->setMessage(QStringLiteral("edited while sending"));
        server.release();
        QTRY_VERIFY(sheet->receipt().has_value());
        QVERIFY(!sheet->isSubmitting());
        QCOMPARE(sheet->receipt()->referenceCode, QStringLiteral("FB-77"));
        QCOMPARE(sheet->receiptCard().referenceText, QStringLiteral("Reference: FB-77"));
        // The attachments text is a fixed symbol followed by the server's attachments_count.
        QCOMPARE(sheet->receiptCard().attachmentsText, QStringLiteral("\U0001F4F7 1"));
        const QByteArray body = server.lastRequest("/api/v1/feedback").body;
        QVERIFY(body.contains("The map stops after a new identity."));
        QVERIFY(!body.contains("edited while sending"));
        // The multipart field "type" carries the raw kind chosen with selectKind.
        QVERIFY(body.contains("name=\"type\"\r\n\r\nbug"));
        // One request in total, on any path, despite the second submitFeedback call.
        QCOMPARE(server.requestCount(), 1);

        // Another note: same sender and kind, the rest empty, the hint kept.
        sheet->sendAnotherNote();
        QVERIFY(!sheet->receipt() && !sheet->errorMessage());
        QVERIFY(sheet->subject().isEmpty() && sheet->message().isEmpty() && sheet->screenshots().isEmpty());
        QCOMPARE(sheet->email(), QStringLiteral("ada@example.com"));
        QCOMPARE(sheet->senderName(), QStringLiteral("Ada"));
        QCOMPARE(sheet->kindRaw(), QStringLiteral("bug"));
        QCOMPARE(sheet->statusHintText(), QStringLiteral("Screenshot pasted from clipboard."));
    }

    void failuresSpeakTheKitsLanguageHintsTheSheets_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty e-mail") << false << "" << "Please enter a valid email address.";
        QTest::newRow("refused port") << true << "ada@example.com" << "Could not reach";
    }
    void failuresSpeakTheKitsLanguageHintsTheSheets()
    {
        QFETCH(bool, refused);
        QFETCH(QString, email);
        QFETCH(QString, error);
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        // refusedUrl is an address where the connection is refused. The started server stays
        // unused in that row.
        const QString base = refused ? TaviScriptedHttpServer::refusedUrl().toString() : server.url().toString();
        // The sheet speaks Turkish while the errors are compared in English, the kit language set
        // in initTestCase. The hint follows the sheet.
        auto sheet = makeSheet(TaviLanguage::tr, base);
        sheet->setEmail(email);
        sheet->setMessage(QStringLiteral("Enough words for the details."));
        sheet->pasteFromClipboard(); // nothing there: a Turkish hint
        QSignalSpy done(sheet.get(), &TaviFeedbackSheetState::isSubmittingChanged);
        sheet->submitFeedback();
        // isSubmitting turns on and then off again in both rows, giving two changes.
        QTRY_COMPARE(done.size(), 2);
        QVERIFY(!sheet->isSubmitting());
        QVERIFY2(sheet->errorText().startsWith(error), qPrintable(sheet->errorText()));
        QVERIFY(sheet->statusHintText().startsWith(QStringLiteral("Panoda görsel bulunamadı.")));
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(sheet->email(), email); // kept for another try
    }

    void closingDuringAnUploadShowsNothingLater()
    {
        TaviScriptedHttpServer server;
        QVERIFY(server.start());
        TaviScriptedHttpServer::Reply reply = TaviScriptedHttpServer::Reply::json(200, R"({"reference_code":"X"})");
        reply.held = true;
        server.setReply("/api/v1/feedback", reply);
        auto sheet = makeSheet(TaviLanguage::en, server.url().toString());
        sheet->setEmail(QStringLiteral("ada@example.com"));
        sheet->setMessage(QStringLiteral("Enough words for the details."));
        sheet->submitFeedback();
        QTRY_COMPARE(server.requestCount("/api/v1/feedback"), 1);
        // The sheet is destroyed while its upload is still held by the server.
        sheet.reset();
        // replySent confirms the held answer actually went out after the sheet was gone.
        QSignalSpy sent(&server, &TaviScriptedHttpServer::replySent);
        server.release();
        QTRY_COMPARE(sent.size(), 1);
        // A later upload through the same network finishes after the first one's answer was taken.
        server.setReply("/api/v1/feedback", TaviScriptedHttpServer::Reply::json(200, R"({"reference_code":"Y"})"));
        auto next = makeSheet(TaviLanguage::en, server.url().toString());
        next->setEmail(QStringLiteral("ada@example.com"));
        next->setMessage(QStringLiteral("Enough words for the details."));
        next->submitFeedback();
        QTRY_VERIFY(next->receipt().has_value());
    }

    void openInBrowserPassesTheKindOnly()
    {
        // Port 9 is never contacted, because opening the page only reaches the URL recorder.
        auto sheet = makeSheet(TaviLanguage::tr, QStringLiteral("http://127.0.0.1:9"));
        sheet->selectKind(QStringLiteral("newApp"));
        sheet->selectKind(QStringLiteral("new_app"));
        sheet->setSubject(QStringLiteral("typed"));
        sheet->openInBrowser();
        QCOMPARE(m_recorder.urls.size(), 1);
        // The expected URL comes from the service itself: app name, short version (not the build),
        // the selected kind and the sheet's language. The typed subject is not part of it and
        // stays in the sheet.
        QCOMPARE(m_recorder.urls.at(0),
                 *TaviFeedbackService::webFeedbackURL("Quillon", "1.4.2", TaviFeedbackKind::newApp, TaviLanguage::tr,
                                                      QStringLiteral("http://127.0.0.1:9")));
        QCOMPARE(sheet->subject(), QStringLiteral("typed"));
    }
};

QTEST_MAIN(tst_TaviFeedbackSheetState)
#include "tst_TaviFeedbackSheetState.moc"
