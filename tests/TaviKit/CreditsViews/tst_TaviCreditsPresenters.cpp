// The credits presenters over a fake store, without a window: what each view shows for the
// store's state and its own, and what its actions ask of the store, the clipboard and the
// browser.
#include "CreditsViewsFakeStore.h"
#include "DesignViewsTestRun.h"
#include "TaviKit/Design/Credits/TaviBudgetEditorPresenter.h"
#include "TaviKit/Design/Credits/TaviBudgetSummaryView.h"
#include "TaviKit/Design/Credits/TaviCreditsAuthPresenter.h"
#include "TaviKit/Design/Credits/TaviCreditsHeaderPillPresenter.h"
#include "TaviKit/Design/Credits/TaviCreditsTone.h"
#include "TaviKit/Design/Credits/TaviCreditsWalletPopoverPresenter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

using OptionalDouble = std::optional<double>;
using OptionalString = std::optional<QString>;
// Registered so that optional values and tones can be used as QTest data columns.
Q_DECLARE_METATYPE(OptionalDouble)
Q_DECLARE_METATYPE(OptionalString)
Q_DECLARE_METATYPE(TaviCreditsTone)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Shorthand for the colour of a tone; the opacity defaults to fully opaque.
QColor tone(TaviCreditsTone tone, double opacity = 1.0)
{
    return TaviCreditsTones::color(tone, opacity);
}

// Balance and available amount are both set to availableMicros. With the default unit of 1000000
// micros per credit, 1234700000 micros reads as 1234.7 credits.
TaviCreditAccountProfile profileWith(qint64 availableMicros, qint64 unit = 1000000)
{
    return TaviCreditAccountProfile{.email = QStringLiteral("ada@example.org"),
                                    .balanceMicros = availableMicros,
                                    .availableMicros = availableMicros,
                                    .creditUnitMicros = unit,
                                    .portalUrl = QStringLiteral("https://account.brimstead.com")};
}

// Builds a budget for the app with optional daily and monthly caps and nothing spent, so ratios
// and spend default unless a test sets them.
TaviAppBudgetStatus budgetWith(OptionalDouble daily, OptionalDouble monthly = std::nullopt)
{
    return TaviAppBudgetStatus{.app = QStringLiteral("Quillon"), .dailyLimitCredits = daily, .monthlyLimitCredits = monthly};
}

TaviBudgetWarning warningWith(const QString &severity, const QString &message)
{
    return TaviBudgetWarning{.kind = QStringLiteral("budget"), .severity = severity, .message = message};
}

// A device sign-in start with a fixed device code, a 600-second expiry and a 5-second poll
// interval. The test supplies the user code and both verification addresses.
TaviDeviceSignInStart deviceCode(const QString &code, const QString &complete, const QString &plain)
{
    return TaviDeviceSignInStart{.deviceCode = QStringLiteral("dev"), .userCode = code, .verificationURI = plain,
                                 .verificationURIComplete = complete, .expiresIn = 600, .interval = 5};
}

// A store signed in with a profile whose current app budget is `budget`.
void connectWithBudget(CreditsViewsFakeStore &store, const std::optional<TaviAppBudgetStatus> &budget)
{
    // 5000000000 micros is 5000 credits at the default unit, well clear of any low-balance state.
    TaviCreditAccountProfile profile = profileWith(5000000000);
    profile.currentAppBudget = budget;
    store.connect(profile);
}

} // namespace

class tst_TaviCreditsPresenters : public QObject
{
    Q_OBJECT

    DesignViewsTestRun m_run;

private Q_SLOTS:
    // setCurrent is global and the recorded browser addresses pile up across tests, so each test
    // starts again in English with none recorded.
    void init()
    {
        TaviLanguage::setCurrent(TaviLanguage::en);
        m_run.browser.urls.clear();
    }

    // MARK: - Budget summary

    void summaryRows_data()
    {
        // The daily text reads "spent / cap cr (percent)". The percent comes from the gateway
        // ratio when one is given, and otherwise from spent over cap, so 12 of 50 gives 24%. The
        // bar is the ratio clamped to 0..1, tinted success below 0.8, warning from 0.8 and danger
        // from 1.0. NaN counts as 0 and an infinite ratio as the top. A missing, zero or negative
        // cap gives "spent cr · No cap" instead.
        QTest::addColumn<OptionalDouble>("cap");
        QTest::addColumn<double>("spent");
        QTest::addColumn<OptionalDouble>("ratio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("bar");
        QTest::addColumn<TaviCreditsTone>("tint");
        using T = TaviCreditsTone;
        QTest::newRow("cap without gateway ratio") << OptionalDouble(50) << 12.0 << OptionalDouble() << "12 / 50 cr (24%)" << 0.24 << T::success;
        QTest::newRow("0.79") << OptionalDouble(100) << 79.0 << OptionalDouble(0.79) << "79 / 100 cr (79%)" << 0.79 << T::success;
        QTest::newRow("0.8") << OptionalDouble(100) << 80.0 << OptionalDouble(0.8) << "80 / 100 cr (80%)" << 0.8 << T::warning;
        QTest::newRow("1.0") << OptionalDouble(100) << 100.0 << OptionalDouble(1.0) << "100 / 100 cr (100%)" << 1.0 << T::danger;
        // 12.5 is 1250%, which is shown at the 999% ceiling while the bar stops at 1.0.
        QTest::newRow("12.5 saturates") << OptionalDouble(2) << 25.0 << OptionalDouble(12.5) << "25 / 2 cr (999%)" << 1.0 << T::danger;
        QTest::newRow("nothing spent") << OptionalDouble(50) << 0.0 << OptionalDouble() << "0 / 50 cr (0%)" << 0.0 << T::success;
        QTest::newRow("NaN ratio") << OptionalDouble(50) << 1.0 << OptionalDouble(kNaN) << "1 / 50 cr (0%)" << 0.0 << T::success;
        QTest::newRow("infinite ratio") << OptionalDouble(50) << 1.0 << OptionalDouble(kInfinity) << "1 / 50 cr (999%)" << 1.0 << T::danger;
        QTest::newRow("no cap") << OptionalDouble() << 3.5 << OptionalDouble(0.5) << "3.5 cr · No cap" << 0.0 << T::success;
        QTest::newRow("zero cap") << OptionalDouble(0) << 3.0 << OptionalDouble(0.5) << "3 cr · No cap" << 0.0 << T::success;
        QTest::newRow("negative cap") << OptionalDouble(-4) << 3.0 << OptionalDouble(0.5) << "3 cr · No cap" << 0.0 << T::success;
    }

    void summaryRows()
    {
        QFETCH(OptionalDouble, cap);
        QFETCH(double, spent);
        QFETCH(OptionalDouble, ratio);
        QFETCH(QString, text);
        QFETCH(double, bar);
        QFETCH(TaviCreditsTone, tint);
        TaviAppBudgetStatus budget = budgetWith(cap);
        budget.spentTodayCredits = spent;
        budget.dailyRatio = ratio;
        const TaviBudgetSummaryView view = TaviBudgetSummaryView::present(QStringLiteral("Quillon"), budget, {}, TaviLanguage::en);
        QVERIFY(view.hasBudget);
        QCOMPARE(view.daily.label, QStringLiteral("Today"));
        QCOMPARE(view.daily.valueText, text);
        // The bar values are only meaningful when there is a positive cap, so they are checked
        // only in that case.
        const bool hasCap = cap && *cap > 0;
        QCOMPARE(view.daily.hasCap, hasCap);
        if (hasCap) {
            QCOMPARE(view.daily.barRatio, bar);
            QCOMPARE(view.daily.barTint, tone(tint));
        }
        // No monthly cap is set and nothing has been spent this month, so the monthly row shows
        // the no-cap text at zero.
        QCOMPARE(view.monthly.valueText, QStringLiteral("0 cr · No cap"));
    }

    void percentageNeverOverflows_data()
    {
        // ratio times 100 is rounded half away from zero, so 0.005 gives 1. NaN gives 0 and the
        // top is held at 999. Negative ratios pass through as negative percents, and the most
        // negative ones end at qint64's minimum rather than overflowing.
        QTest::addColumn<double>("ratio");
        QTest::addColumn<qint64>("percent");
        QTest::newRow("half rounds away") << 0.005 << qint64(1);
        QTest::newRow("NaN") << kNaN << qint64(0);
        QTest::newRow("huge") << 1e300 << qint64(999);
        QTest::newRow("hugely negative") << -1e300 << std::numeric_limits<qint64>::min();
        QTest::newRow("negative") << -0.25 << qint64(-25);
    }

    void percentageNeverOverflows()
    {
        QFETCH(double, ratio);
        QFETCH(qint64, percent);
        QCOMPARE(TaviBudgetSpendRow::percentage(ratio), percent);
    }

    void summaryBadgesAndWarnings_data()
    {
        // Exceeded takes precedence over near limit: "Cap Reached" in danger, then "Near Cap" in
        // warning, and no badge at all when neither flag is set.
        QTest::addColumn<bool>("exceeded");
        QTest::addColumn<bool>("nearLimit");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << false << false << "";
        QTest::newRow("near") << false << true << "Near Cap";
        QTest::newRow("exceeded wins") << true << true << "Cap Reached";
    }

    void summaryBadgesAndWarnings()
    {
        QFETCH(bool, exceeded);
        QFETCH(bool, nearLimit);
        QFETCH(QString, badge);
        TaviAppBudgetStatus budget = budgetWith(50);
        budget.exceeded = exceeded;
        budget.nearLimit = nearLimit;
        const TaviBudgetSummaryView view = TaviBudgetSummaryView::present(QStringLiteral("Quillon"), budget, {}, TaviLanguage::en);
        QCOMPARE(view.showBadge, !badge.isEmpty());
        QCOMPARE(view.badgeText, badge);
        if (!badge.isEmpty())
            QCOMPARE(view.badgeTint, tone(exceeded ? TaviCreditsTone::danger : TaviCreditsTone::warning));
    }

    // The exceeded flag does not tint both bars. Each row takes its tint from its own ratio, so
    // the daily row at 0.5 stays success while the monthly row at 1.2 turns danger.
    void exceededRowNeedsItsOwnRatio()
    {
        TaviAppBudgetStatus budget = budgetWith(10, 100);
        budget.exceeded = true;
        budget.dailyRatio = 0.5;
        budget.monthlyRatio = 1.2;
        const TaviBudgetSummaryView view = TaviBudgetSummaryView::present(QStringLiteral("Quillon"), budget, {}, TaviLanguage::en);
        QCOMPARE(view.daily.barTint, tone(TaviCreditsTone::success));
        QCOMPARE(view.monthly.barTint, tone(TaviCreditsTone::danger));
    }

    void summaryWithoutBudget()
    {
        // Each warning gets its icon and tone from its severity. CRITICAL gives the octagon and
        // danger, with a 0.14 fill and a 0.32 border opacity. A blank severity gives the triangle
        // and warning. The id joins kind, severity, an empty part and the message with "|".
        const QList<TaviBudgetWarning> warnings{warningWith(QStringLiteral("CRITICAL"), QStringLiteral("Out of credits")),
                                                warningWith(QString(), QStringLiteral("Soon"))};
        const TaviBudgetSummaryView en = TaviBudgetSummaryView::present(QStringLiteral("Quillon"), std::nullopt, warnings, TaviLanguage::en);
        QCOMPARE(en.title, QStringLiteral("Quillon Spending"));
        // Without a budget the view shows no rows or badge, only the sentence naming the app, and
        // the warnings are still listed.
        QVERIFY(!en.hasBudget && !en.showBadge);
        QCOMPARE(en.noBudgetText, QStringLiteral("No spending cap configured for Quillon yet."));
        QCOMPARE(en.warnings.size(), 2);
        QCOMPARE(en.warnings.at(0).symbol, QStringLiteral("exclamationmark.octagon.fill"));
        QCOMPARE(en.warnings.at(0).tint, tone(TaviCreditsTone::danger));
        QCOMPARE(en.warnings.at(0).fill, tone(TaviCreditsTone::danger, 0.14));
        QCOMPARE(en.warnings.at(0).border, tone(TaviCreditsTone::danger, 0.32));
        QCOMPARE(en.warnings.at(0).id, QStringLiteral("budget|CRITICAL||Out of credits"));
        QCOMPARE(en.warnings.at(1).symbol, QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(en.warnings.at(1).tint, tone(TaviCreditsTone::warning));
        const TaviBudgetSummaryView tr = TaviBudgetSummaryView::present(QStringLiteral("Quillon"), std::nullopt, {}, TaviLanguage::tr);
        QCOMPARE(tr.title, QStringLiteral("Quillon Harcaması"));
        QCOMPARE(tr.noBudgetText, QStringLiteral("Quillon için henüz harcama limiti tanımlanmadı."));
    }

    void summaryInTurkish()
    {
        // With no daily ratio, the percent is spent over cap: 12.5 / 1500.5 is about 0.83%, which
        // rounds to 1%. The monthly row has no cap, so 1234.7 shows whole and grouped as "1.235
        // kr" beside the Turkish no-cap word.
        TaviAppBudgetStatus budget = budgetWith(1500.5, std::nullopt);
        budget.spentTodayCredits = 12.5;
        budget.spentMonthCredits = 1234.7;
        budget.nearLimit = true;
        const TaviBudgetSummaryView view = TaviBudgetSummaryView::present(QStringLiteral("Quillon"), budget, {}, TaviLanguage::tr);
        QCOMPARE(view.badgeText, QStringLiteral("Limite Yakın"));
        QCOMPARE(view.daily.label, QStringLiteral("Bugün"));
        QCOMPARE(view.daily.valueText, QStringLiteral("12,5 / 1.500 kr (1%)")); // 1500.5: half to even
        QCOMPARE(view.monthly.label, QStringLiteral("Bu Ay"));
        QCOMPARE(view.monthly.valueText, QStringLiteral("1.235 kr · Limitsiz"));
    }

    // MARK: - Budget editor

    void editorSavesWhatIsTyped_data()
    {
        // Blank and "0" both save as no cap, shown as "none". Typed text reaches the store as the
        // parsed number, so "1 000,5" arrives as 1000.5 and "0.004" is kept. The app and
        // low-balance fields stay empty in every row.
        QTest::addColumn<QString>("daily");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QString>("call");
        QTest::newRow("both blank") << "" << "" << "saveAppBudget daily=none monthly=none app=none low=none";
        QTest::newRow("zero and 250") << "0" << "250" << "saveAppBudget daily=none monthly=250 app=none low=none";
        QTest::newRow("spaced comma") << "1 000,5" << "" << "saveAppBudget daily=1000.5 monthly=none app=none low=none";
        QTest::newRow("tiny") << "0.004" << "" << "saveAppBudget daily=0.004 monthly=none app=none low=none";
    }

    void editorSavesWhatIsTyped()
    {
        QFETCH(QString, daily);
        QFETCH(QString, monthly);
        QFETCH(QString, call);
        CreditsViewsFakeStore store;
        connectWithBudget(store, std::nullopt);
        TaviBudgetEditorPresenter editor(store, TaviLanguage::en);
        // The editor is expanded first, as a user would open it before typing.
        editor.toggleExpanded();
        editor.setDailyLimitText(daily);
        editor.setMonthlyLimitText(monthly);
        editor.saveCaps();
        QCOMPARE(store.calls, QStringList{call});
        // A successful save shows the success message in the success tone, leaves the fields as
        // typed and keeps the editor open.
        QCOMPARE(editor.view().message, QStringLiteral("App limits updated."));
        QCOMPARE(editor.view().messageColor, tone(TaviCreditsTone::success));
        QCOMPARE(editor.view().dailyText, daily); // kept as typed
        QVERIFY(editor.view().expanded);
    }

    void editorRefusesWhatIsNoCap_data()
    {
        // A value written with thousands grouping gets a dedicated hint in the editor's own
        // language. If the other field has a plain refusal, the general message is shown instead.
        QTest::addColumn<QString>("daily");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Enter valid non-negative numbers (or leave blank for unlimited).");
        const QString grouping = QStringLiteral("Use a space to group thousands: 1 000");
        const TaviLanguage en = TaviLanguage::en;
        QTest::newRow("letters") << "abc" << "" << en << invalid;
        QTest::newRow("negative") << "-5" << "" << en << invalid;
        // A thousand written with a comma or a point: refused, with how to write it.
        QTest::newRow("thousands comma") << "1,000" << "" << en << grouping;
        QTest::newRow("thousands point") << "12.500" << "250" << en << grouping;
        QTest::newRow("Turkish thousands point")
            << "1.000" << "" << TaviLanguage(TaviLanguage::tr)
            << QStringLiteral("Binlikleri ayırmak için boşluk kullanın: 1 000");
        // Something else wrong too: the general message.
        QTest::newRow("grouping and letters") << "1,000" << "abc" << en << invalid;
    }

    void editorRefusesWhatIsNoCap()
    {
        QFETCH(QString, daily);
        QFETCH(QString, monthly);
        QFETCH(TaviLanguage, language);
        QFETCH(QString, message);
        CreditsViewsFakeStore store;
        connectWithBudget(store, std::nullopt);
        TaviBudgetEditorPresenter editor(store, language);
        editor.toggleExpanded();
        editor.saveCaps(); // a notice to lose
        QVERIFY(!editor.view().message.isEmpty());
        editor.setDailyLimitText(daily);
        editor.setMonthlyLimitText(monthly);
        editor.saveCaps();
        // Only the first, blank save reached the store; the refused save made no call at all.
        QCOMPARE(store.calls.size(), 1);
        QCOMPARE(editor.view().message, message);
        QCOMPARE(editor.view().messageColor, tone(TaviCreditsTone::danger));
        // Reopening reads the stored caps and clears the message.
        editor.toggleExpanded();
        editor.toggleExpanded();
        QCOMPARE(editor.view().message, QString());
        // The fake store has no budget, so the reopened field is empty again.
        QCOMPARE(editor.view().dailyText, QString());
    }

    void editorReopensWithTheSavedCaps()
    {
        // While the editor is open, a new budget from the store does not overwrite what was typed.
        // Closing and reopening reloads the fields from the budget through the editable text, so
        // 1000.5 becomes "1000.50". The hint and chevron follow the expanded state.
        CreditsViewsFakeStore store;
        connectWithBudget(store, std::nullopt);
        TaviBudgetEditorPresenter editor(store, TaviLanguage::en);
        editor.toggleExpanded();
        editor.setDailyLimitText(QStringLiteral("1 000,5"));
        editor.saveCaps();
        connectWithBudget(store, budgetWith(1000.5)); // what the gateway now reports
        QCOMPARE(editor.view().dailyText, QStringLiteral("1 000,5"));
        editor.toggleExpanded();
        QVERIFY(!editor.view().expanded);
        QCOMPARE(editor.view().hint, QStringLiteral("Edit"));
        QCOMPARE(editor.view().chevron, QStringLiteral("chevron.right"));
        editor.toggleExpanded();
        QCOMPARE(editor.view().dailyText, QStringLiteral("1000.50"));
        QCOMPARE(editor.view().monthlyText, QString());
        QCOMPARE(editor.view().message, QString());
        QCOMPARE(editor.view().hint, QStringLiteral("Hide"));
        QCOMPARE(editor.view().chevron, QStringLiteral("chevron.down"));
    }

    void editorFailedSaveShowsNothing()
    {
        // With budgetResult false, both the save and the clear reach the store but leave no
        // message. The typed "30" stays in place for another try.
        CreditsViewsFakeStore store;
        store.budgetResult = false;
        connectWithBudget(store, budgetWith(25));
        TaviBudgetEditorPresenter editor(store, TaviLanguage::en);
        editor.toggleExpanded();
        editor.setDailyLimitText(QStringLiteral("30"));
        editor.saveCaps();
        editor.clearCaps();
        QCOMPARE(store.calls.size(), 2);
        QCOMPARE(editor.view().message, QString());
        QCOMPARE(editor.view().dailyText, QStringLiteral("30"));
    }

    void editorClearsTheCaps()
    {
        // A stored daily cap of 25 opens as "25", with the empty monthly field showing the Turkish
        // unlimited placeholder and the clear button. Clearing calls deleteAppBudget with no app,
        // empties the fields and shows the Turkish success message.
        CreditsViewsFakeStore store;
        connectWithBudget(store, budgetWith(25));
        TaviBudgetEditorPresenter editor(store, TaviLanguage::tr);
        editor.toggleExpanded();
        QCOMPARE(editor.view().dailyText, QStringLiteral("25"));
        QCOMPARE(editor.view().monthlyText, QString());
        QCOMPARE(editor.view().placeholder, QStringLiteral("Limitsiz"));
        QVERIFY(editor.view().showClear);
        QCOMPARE(editor.view().clearText, QStringLiteral("Kaldır"));
        editor.clearCaps();
        QCOMPARE(store.calls, QStringList{QStringLiteral("deleteAppBudget app=none")});
        QCOMPARE(editor.view().dailyText, QString());
        QCOMPARE(editor.view().message, QStringLiteral("Limitler kaldırıldı."));
    }

    void editorClearButton_data()
    {
        // The clear button shows only when a cap above zero exists. No budget, no caps and zero
        // caps all hide it, and a monthly cap alone is enough to show it.
        QTest::addColumn<bool>("hasBudget");
        QTest::addColumn<OptionalDouble>("daily");
        QTest::addColumn<OptionalDouble>("monthly");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no budget") << false << OptionalDouble() << OptionalDouble() << false;
        QTest::newRow("no caps") << true << OptionalDouble() << OptionalDouble() << false;
        QTest::newRow("zero caps") << true << OptionalDouble(0) << OptionalDouble(0) << false;
        QTest::newRow("monthly cap") << true << OptionalDouble() << OptionalDouble(10) << true;
    }

    void editorClearButton()
    {
        QFETCH(bool, hasBudget);
        QFETCH(OptionalDouble, daily);
        QFETCH(OptionalDouble, monthly);
        QFETCH(bool, shown);
        CreditsViewsFakeStore store;
        connectWithBudget(store, hasBudget ? std::optional(budgetWith(daily, monthly)) : std::nullopt);
        TaviBudgetEditorPresenter editor(store, TaviLanguage::en);
        QCOMPARE(editor.view().showClear, shown);
    }

    void editorButtonsWhileSaving()
    {
        // The editor follows the store's isSavingBudget whoever sets it, with one viewChanged per
        // change. While it is set, both save and clear are disabled.
        CreditsViewsFakeStore store;
        connectWithBudget(store, budgetWith(25));
        TaviBudgetEditorPresenter editor(store, TaviLanguage::en);
        QVERIFY(editor.view().saveEnabled && editor.view().clearEnabled && !editor.view().saving);
        QSignalSpy changes(&editor, &TaviBudgetEditorPresenter::viewChanged);
        store.setIsSavingBudget(true); // another view's request
        QCOMPARE(changes.size(), 1);
        QVERIFY(!editor.view().saveEnabled && !editor.view().clearEnabled && editor.view().saving);
        store.setIsSavingBudget(false);
        QVERIFY(editor.view().saveEnabled && !editor.view().saving);
    }

    // MARK: - Sign-in block

    void signInStates_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("signingIn");
        QTest::addColumn<bool>("device");
        QTest::addColumn<bool>("connectURL");
        QTest::addColumn<QStringList>("toggles");
        // What shows: switch row, controls, browser enabled, spinner, pending, open browser,
        // device code, other options, manual entry.
        QTest::addColumn<QString>("shown");
        // Signed out, the controls always show; signed in, they show only after
        // toggleReconnectOptions. A browser sign-in disables the button and marks it busy. The
        // open-browser link needs a pending page and no running device sign-in. Manual entry needs
        // the other options open as well.
        const QStringList none;
        QTest::newRow("signed out, idle") << false << false << false << false << none << "-C E - - - - - -";
        QTest::newRow("browser, no page yet") << false << true << false << false << none << "-C - S P - - - -";
        QTest::newRow("browser, page ready") << false << true << false << true << none << "-C - S P O - - -";
        QTest::newRow("device running") << false << true << true << true << none << "-C - - P - D - -";
        QTest::newRow("other options") << false << false << false << false << QStringList{"other"} << "-C E - - - - X -";
        QTest::newRow("connection code") << false << false << false << false << QStringList{"other", "manual"} << "-C E - - - - X M";
        QTest::newRow("signed in, collapsed") << true << false << false << false << none << "W- E - - - - - -";
        QTest::newRow("signed in, switching") << true << false << false << false << QStringList{"reconnect"} << "WC E - - - - - -";
        QTest::newRow("manual closed with its options") << false << false << false << false << QStringList{"manual"} << "-C E - - - - - -";
    }

    void signInStates()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, signingIn);
        QFETCH(bool, device);
        QFETCH(bool, connectURL);
        QFETCH(QStringList, toggles);
        QFETCH(QString, shown);
        CreditsViewsFakeStore store;
        store.setIsSignedIn(signedIn);
        store.setIsSigningIn(signingIn);
        if (device)
            store.setPendingDeviceSignIn(deviceCode(QStringLiteral("ABCD-1234"), QStringLiteral("https://account.brimstead.com/device?c=1"),
                                                    QStringLiteral("https://account.brimstead.com/device")));
        if (connectURL)
            store.setPendingConnectURL(QUrl(QStringLiteral("https://account.brimstead.com/baglan?x=1")));
        // The toggles are applied in a fixed order: other options, then manual entry, then
        // reconnect.
        TaviCreditsAuthPresenter auth(store, TaviLanguage::en, Qt::cyan);
        if (toggles.contains(QStringLiteral("other")))
            auth.toggleOtherOptions();
        if (toggles.contains(QStringLiteral("manual")))
            auth.toggleManualToken();
        if (toggles.contains(QStringLiteral("reconnect")))
            auth.toggleReconnectOptions();
        const TaviCreditsAuthView &v = auth.view();
        // Turns each visible flag into its letter, or into "-" when it is off, to build the
        // compact string the rows expect.
        const auto flag = [](bool on, char c) { return on ? QChar::fromLatin1(c) : QLatin1Char('-'); };
        const QString seen = QString(flag(v.showSwitchRow, 'W')) + flag(v.showControls, 'C') + ' '
                             + flag(v.browserEnabled, 'E') + ' ' + flag(v.browserBusy, 'S') + ' '
                             + flag(v.showPending, 'P') + ' ' + flag(v.showOpenBrowser, 'O') + ' '
                             + flag(v.showDeviceCode, 'D') + ' ' + flag(v.showOtherOptions, 'X') + ' '
                             + flag(v.showManualEntry, 'M');
        QCOMPARE(seen, shown);
        // The device-code button is enabled only while no sign-in runs. The pending text names the
        // device flow whenever a device sign-in is pending.
        QCOMPARE(v.deviceCodeEnabled, !signingIn);
        QCOMPARE(v.pendingText, device ? QStringLiteral("Waiting for device approval in browser…")
                                       : QStringLiteral("Complete sign-in in your browser…"));
    }

    void signInButtonsCallTheStore()
    {
        // Each button forwards to exactly one store call, in the order pressed. A browser start
        // pressed while the store is already signing in adds nothing.
        CreditsViewsFakeStore store;
        TaviCreditsAuthPresenter auth(store, TaviLanguage::en, Qt::cyan);
        auth.startBrowserSignIn();
        auth.startDeviceSignIn();
        auth.cancelSignIn();
        store.setIsSigningIn(true);
        auth.startBrowserSignIn(); // disabled while one runs
        QCOMPARE(store.calls, (QStringList{"startOneClickSignIn", "startDeviceSignIn", "cancelPendingSignIn"}));
    }

    void connectionCodeReachesTheStoreAsTyped()
    {
        // Reconnecting from a signed-in state needs three toggles to reach the manual entry. A
        // token of only spaces disables save and makes no call. A real token reaches the store
        // with its spaces untouched. After a successful save the auth state returns to its
        // default, so the switch row shows again and the controls close.
        CreditsViewsFakeStore store;
        store.setIsSignedIn(true);
        TaviCreditsAuthPresenter auth(store, TaviLanguage::en, Qt::cyan);
        auth.toggleReconnectOptions();
        auth.toggleOtherOptions();
        auth.toggleManualToken();
        auth.setManualTokenInput(QStringLiteral("   "));
        QVERIFY(!auth.view().saveEnabled);
        auth.saveManualToken();
        QVERIFY(store.calls.isEmpty());
        auth.setManualTokenInput(QStringLiteral("  brm_tok  "));
        QVERIFY(auth.view().saveEnabled);
        auth.saveManualToken();
        QCOMPARE(store.calls, QStringList{QStringLiteral("saveManualToken '  brm_tok  '")});
        QCOMPARE(auth.state(), TaviCreditsAuthUIState{});
        QVERIFY(auth.view().showSwitchRow && !auth.view().showControls);
    }

    void failedConnectionCodeKeepsTheEntry()
    {
        // After a failed save the typed token and the open entry stay. Closing and reopening the
        // other options hides the entry and then shows it again with the token still in place.
        CreditsViewsFakeStore store;
        store.tokenResult = false;
        TaviCreditsAuthPresenter auth(store, TaviLanguage::en, Qt::cyan);
        auth.toggleOtherOptions();
        auth.toggleManualToken();
        auth.setManualTokenInput(QStringLiteral("brm_bad"));
        auth.saveManualToken();
        QCOMPARE(store.calls.size(), 1);
        QCOMPARE(auth.view().manualToken, QStringLiteral("brm_bad"));
        QVERIFY(auth.view().showManualEntry);
        // Closing the options hides the entry but keeps it.
        auth.toggleOtherOptions();
        QVERIFY(!auth.view().showManualEntry);
        auth.toggleOtherOptions();
        QVERIFY(auth.view().showManualEntry);
        QCOMPARE(auth.view().manualToken, QStringLiteral("brm_bad"));
        QVERIFY(auth.view().connectionCodeActive);
    }

    void copiedSticksAcrossCodes()
    {
        // The code text takes the accent colour passed to the presenter. Copying puts the user
        // code on the system clipboard and switches the button to its copied text. That copied
        // state stays even when the store sends a new user code.
        CreditsViewsFakeStore store;
        store.setIsSigningIn(true);
        store.setPendingDeviceSignIn(deviceCode(QStringLiteral("ABCD-1234"), QString(), QStringLiteral("https://a.test/d")));
        TaviCreditsAuthPresenter auth(store, TaviLanguage::tr, Qt::cyan);
        QCOMPARE(auth.view().copyText, QStringLiteral("Kopyala"));
        QCOMPARE(auth.view().codeColor, QColor(Qt::cyan));
        auth.copyDeviceCode();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ABCD-1234"));
        QCOMPARE(auth.view().copyText, QStringLiteral("Kopyalandı"));
        store.setPendingDeviceSignIn(deviceCode(QStringLiteral("WXYZ-9876"), QString(), QStringLiteral("https://a.test/d")));
        QCOMPARE(auth.view().userCode, QStringLiteral("WXYZ-9876"));
        QCOMPARE(auth.view().copyText, QStringLiteral("Kopyalandı"));
    }

    void verificationPageFallsBack_data()
    {
        // The complete address opens when it parses and is https, or http on a loopback host.
        // Otherwise the plain address is tried under the same rule. If neither qualifies, nothing
        // opens and the open-code button is hidden.
        QTest::addColumn<QString>("complete");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("opened");
        QTest::newRow("complete") << "https://a.test/d?code=1" << "https://a.test/d" << "https://a.test/d?code=1";
        QTest::newRow("complete empty") << "" << "https://a.test/d" << "https://a.test/d";
        QTest::newRow("complete malformed") << "ht tp://%%" << "https://a.test/d" << "https://a.test/d";
        QTest::newRow("complete plain http elsewhere") << "http://a.test/d?code=1" << "https://a.test/d" << "https://a.test/d";
        QTest::newRow("loopback http") << "http://127.0.0.1:8080/d?c=1" << "" << "http://127.0.0.1:8080/d?c=1";
        QTest::newRow("neither") << "file:///etc/passwd" << "javascript:alert(1)" << "";
    }

    void verificationPageFallsBack()
    {
        QFETCH(QString, complete);
        QFETCH(QString, plain);
        QFETCH(QString, opened);
        CreditsViewsFakeStore store;
        store.setIsSigningIn(true);
        store.setPendingDeviceSignIn(deviceCode(QStringLiteral("C0DE"), complete, plain));
        TaviCreditsAuthPresenter auth(store, TaviLanguage::en, Qt::cyan);
        QCOMPARE(auth.view().showOpenCode, !opened.isEmpty());
        auth.openVerificationPage();
        QCOMPARE(m_run.browser.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        QVERIFY(auth.view().showDeviceCode); // the code and its copy button stay
    }

    void connectPageOpensOnlyWhenSafe_data()
    {
        // Only https pages, or http pages on a loopback host, show the open-browser link and
        // actually open; any other scheme or host does neither.
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://account.brimstead.com/baglan?state=s" << true;
        QTest::newRow("loopback http") << "http://localhost:9/baglan" << true;
        QTest::newRow("http elsewhere") << "http://evil.test/baglan" << false;
        QTest::newRow("other scheme") << "ftp://account.brimstead.com/" << false;
    }

    void connectPageOpensOnlyWhenSafe()
    {
        QFETCH(QString, page);
        QFETCH(bool, opens);
        CreditsViewsFakeStore store;
        store.setIsSigningIn(true);
        store.setPendingConnectURL(QUrl(page));
        TaviCreditsAuthPresenter auth(store, TaviLanguage::en, Qt::cyan);
        QCOMPARE(auth.view().showOpenBrowser, opens);
        auth.openConnectPage();
        QCOMPARE(m_run.browser.urls, opens ? QList<QUrl>{QUrl(page)} : QList<QUrl>());
    }

    void signInTextsInTurkish()
    {
        CreditsViewsFakeStore store;
        TaviCreditsAuthPresenter auth(store, TaviLanguage::tr, Qt::cyan);
        QCOMPARE(auth.view().browserText, QStringLiteral("Tarayıcı Üzerinden Giriş Yap ↗"));
        QCOMPARE(auth.view().manualPlaceholder, QStringLiteral("account.brimstead.com bağlantı kodunu yapıştırın (brm_…)…"));
        // Changing the language after construction re-renders the texts without needing a new
        // presenter.
        auth.setLanguage(TaviLanguage::en);
        QCOMPARE(auth.view().manualPlaceholder, QStringLiteral("Paste account.brimstead.com connection code (brm_…)…"));
    }

    // MARK: - Header pill

    void pillHealth_data()
    {
        // The dot is muted unless the store is signed in with a profile. Signed in, the dot is
        // success. lowBalance turns it to warning, with a 0.55 border and a warning icon. No
        // available credits, or a Critical warning, turns it to danger, with a 0.65 border and a
        // danger icon.
        QTest::addColumn<QString>("state");
        QTest::addColumn<TaviCreditsTone>("dot");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QString>("icon"); // "", "warning", "danger"
        using T = TaviCreditsTone;
        QTest::newRow("disconnected") << "signedOut" << T::muted << tone(T::subtle) << "";
        QTest::newRow("profile but signed out") << "profileOnly" << T::muted << tone(T::subtle) << "";
        QTest::newRow("healthy") << "healthy" << T::success << tone(T::subtle) << "";
        QTest::newRow("low balance") << "low" << T::warning << tone(T::warning, 0.55) << "warning";
        QTest::newRow("nothing left") << "empty" << T::danger << tone(T::danger, 0.65) << "danger";
        QTest::newRow("critical warning") << "criticalWarning" << T::danger << tone(T::danger, 0.65) << "danger";
    }

    void pillHealth()
    {
        QFETCH(QString, state);
        QFETCH(TaviCreditsTone, dot);
        QFETCH(QColor, border);
        QFETCH(QString, icon);
        CreditsViewsFakeStore store;
        // 5000000 micros is 5 credits at the default unit, which counts as healthy unless a flag
        // is changed below.
        TaviCreditAccountProfile profile = profileWith(5000000);
        if (state == QLatin1String("low"))
            profile.lowBalance = true;
        if (state == QLatin1String("empty"))
            profile.availableMicros = 0;
        if (state == QLatin1String("criticalWarning"))
            profile.budgetWarnings = QList<TaviBudgetWarning>{warningWith(QStringLiteral("Critical"), QStringLiteral("Stop"))};
        // A profile that is set without signing in still counts as disconnected.
        if (state == QLatin1String("profileOnly"))
            store.setProfile(profile);
        else if (state != QLatin1String("signedOut"))
            store.connect(profile);
        TaviCreditsHeaderPillPresenter pill(store, Qt::cyan);
        QCOMPARE(pill.view().dotColor, tone(dot));
        QCOMPARE(pill.view().borderColor, border);
        QCOMPARE(pill.view().showWarningIcon, !icon.isEmpty());
        if (!icon.isEmpty())
            QCOMPARE(pill.view().warningIconColor, tone(icon == QLatin1String("danger") ? TaviCreditsTone::danger : TaviCreditsTone::warning));
    }

    void pillLabelAndTooltip_data()
    {
        // Signed out, even with a profile, the pill reads Credits and the tooltip invites
        // connecting. Signed in, the label is the balance. The tooltip adds the e-mail, the portal
        // host when there is no e-mail, or nothing after the dot when the e-mail is empty. Only
        // the first warning's message follows a dash. A unit of 0 treats micros as credits, so
        // 1234700000 shows whole.
        QTest::addColumn<QString>("state");
        QTest::addColumn<TaviLanguage>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tooltip");
        const TaviLanguage en = TaviLanguage::en;
        const TaviLanguage tr = TaviLanguage::tr;
        QTest::newRow("signed out") << "signedOut" << en << "Credits" << "Connect your account.brimstead.com shared credits wallet";
        QTest::newRow("signed out, Turkish") << "signedOut" << tr << "Kredi" << "account.brimstead.com ortak kredi cüzdanınızı bağlayın";
        QTest::newRow("profile but signed out") << "profileOnly" << en << "Credits" << "Connect your account.brimstead.com shared credits wallet";
        QTest::newRow("e-mail") << "email" << en << "1,235 cr" << "1,235 cr · ada@example.org";
        QTest::newRow("Turkish") << "email" << tr << "1.235 kr" << "1.235 kr · ada@example.org";
        QTest::newRow("no e-mail") << "noEmail" << en << "1,235 cr" << "1,235 cr · account.brimstead.com";
        QTest::newRow("empty e-mail") << "emptyEmail" << en << "1,235 cr" << "1,235 cr · ";
        QTest::newRow("two warnings") << "warnings" << en << "1,235 cr" << "1,235 cr · ada@example.org — First";
        QTest::newRow("unit of 0") << "zeroUnit" << en << "1,234,700,000 cr" << "1,234,700,000 cr · ada@example.org";
    }

    void pillLabelAndTooltip()
    {
        QFETCH(QString, state);
        QFETCH(TaviLanguage, language);
        QFETCH(QString, label);
        QFETCH(QString, tooltip);
        CreditsViewsFakeStore store;
        TaviCreditAccountProfile profile = profileWith(1234700000);
        if (state == QLatin1String("noEmail"))
            profile.email.reset();
        if (state == QLatin1String("emptyEmail"))
            profile.email = QString();
        if (state == QLatin1String("warnings"))
            profile.budgetWarnings = QList<TaviBudgetWarning>{warningWith(QStringLiteral("info"), QStringLiteral("First")),
                                                              warningWith(QStringLiteral("info"), QStringLiteral("Second"))};
        if (state == QLatin1String("zeroUnit"))
            profile.creditUnitMicros = 0;
        if (state == QLatin1String("profileOnly"))
            store.setProfile(profile);
        else if (state != QLatin1String("signedOut"))
            store.connect(profile);
        TaviCreditsHeaderPillPresenter pill(store, Qt::cyan);
        // The override is set after construction, so the rendered texts come from the override
        // rather than the starting language.
        pill.setLanguageOverride(language);
        QCOMPARE(pill.view().label, label);
        QCOMPARE(pill.view().tooltip, tooltip);
    }

    void pillOpensItsPopoverAndRefreshesWhenShown()
    {
        CreditsViewsFakeStore store;
        TaviCreditsHeaderPillPresenter pill(store, Qt::cyan);
        // Appearing asks for a refresh only if the data is older than 300 seconds. Each popover
        // toggle flips the presented flag and emits one change signal.
        pill.appeared();
        QCOMPARE(store.calls, QStringList{QStringLiteral("refreshIfStale 300")});
        QSignalSpy presented(&pill, &TaviCreditsHeaderPillPresenter::popoverPresentedChanged);
        pill.togglePopover();
        QVERIFY(pill.isPopoverPresented());
        pill.togglePopover();
        QVERIFY(!pill.isPopoverPresented());
        QCOMPARE(presented.size(), 2);
    }

    void languageChangeRendersOnce()
    {
        // A language change reaches the pill only after the event loop turns, then exactly once:
        // one viewChanged and revision 1. The popover, its editor and its auth block are
        // re-rendered in Turkish too, and the pill still counts a single view change.
        CreditsViewsFakeStore store;
        store.connect(profileWith(1234700000));
        TaviCreditsHeaderPillPresenter pill(store, Qt::cyan);
        QSignalSpy views(&pill, &TaviCreditsHeaderPillPresenter::viewChanged);
        QSignalSpy popoverViews(pill.popover(), &TaviCreditsWalletPopoverPresenter::viewChanged);
        TaviLanguage::setCurrent(TaviLanguage::tr);
        QCOMPARE(views.size(), 0);
        QVERIFY(views.wait());
        QCOMPARE(pill.languageRevision(), 1);
        QCOMPARE(pill.view().label, QStringLiteral("1.235 kr"));
        QTRY_COMPARE(popoverViews.size(), 1);
        QCOMPARE(pill.popover()->view().title, QStringLiteral("Brimstead Kredisi"));
        QCOMPARE(pill.popover()->editor()->view().title, QStringLiteral("Uygulama Harcama Limitleri"));
        QCOMPARE(pill.popover()->auth()->view().switchText, QStringLiteral("Hesap Değiştir"));
        QCOMPARE(views.size(), 1);
    }

    void overrideKeepsItsTexts()
    {
        // With an override in place, a change of the current language still steps the revision. It
        // emits no viewChanged, and both the pill and the popover keep their English texts.
        CreditsViewsFakeStore store;
        TaviCreditsHeaderPillPresenter pill(store, Qt::cyan);
        pill.setLanguageOverride(TaviLanguage::en);
        QSignalSpy revisions(&pill, &TaviLanguageAwareUIState::languageRevisionChanged);
        QSignalSpy views(&pill, &TaviCreditsHeaderPillPresenter::viewChanged);
        TaviLanguage::setCurrent(TaviLanguage::tr);
        QVERIFY(revisions.wait());
        QCOMPARE(views.size(), 0);
        QCOMPARE(pill.view().label, QStringLiteral("Credits"));
        QCOMPARE(pill.popover()->view().title, QStringLiteral("Brimstead Credits"));
    }

    // MARK: - Wallet popover

    void walletGroups()
    {
        // Signed in without a profile still counts as not connected, so the wallet shows the
        // explanation. Once a profile arrives, the same presenter updates: a grouped balance, a
        // dollar value with two decimals and no grouping, held micros as credits (2500000 gives
        // 2.5) and the app's budget summary.
        CreditsViewsFakeStore store;
        store.setIsSignedIn(true); // but no profile yet
        TaviCreditsWalletPopoverPresenter wallet(store, Qt::cyan);
        QVERIFY(!wallet.view().connected);
        QCOMPARE(wallet.view().explanation,
                 QStringLiteral("Connect your account.brimstead.com account once to share Brimstead AI credits and "
                                "per-app spending limits across all Brimstead apps."));
        TaviCreditAccountProfile profile = profileWith(1234700000);
        profile.heldMicros = 2500000;
        profile.currentAppBudget = budgetWith(50);
        store.connect(profile);
        const TaviCreditsWalletView &view = wallet.view();
        QVERIFY(view.connected);
        QCOMPARE(view.dotColor, tone(TaviCreditsTone::success));
        QCOMPARE(view.balanceText, QStringLiteral("1,235 cr"));
        QCOMPARE(view.dollarText, QStringLiteral("≈ $1234.70"));
        QCOMPARE(view.emailText, QStringLiteral("ada@example.org"));
        QCOMPARE(view.heldText, QStringLiteral("· Held: 2.5"));
        QCOMPARE(view.summary.title, QStringLiteral("Quillon Spending"));
        QCOMPARE(view.summary.daily.valueText, QStringLiteral("0 / 50 cr (0%)"));
        QCOMPARE(view.topUpText, QStringLiteral("Top Up ↗"));
        QCOMPARE(view.signOutText, QStringLiteral("Sign Out"));
    }

    void walletInTurkishKeepsDollarsAndPoints()
    {
        // The balance follows the Turkish grouping, while the dollar text keeps "$" and a decimal
        // point. 500000000 held micros show as 500. A missing e-mail gives an empty text. The page
        // actions pass the language code to the store.
        CreditsViewsFakeStore store;
        TaviCreditAccountProfile profile = profileWith(1234700000);
        profile.heldMicros = 500000000;
        profile.email.reset();
        store.connect(profile);
        TaviCreditsWalletPopoverPresenter wallet(store, Qt::cyan);
        wallet.setLanguageOverride(TaviLanguage::tr);
        QCOMPARE(wallet.view().balanceText, QStringLiteral("1.235 kr"));
        QCOMPARE(wallet.view().dollarText, QStringLiteral("≈ $1234.70"));
        QCOMPARE(wallet.view().heldText, QStringLiteral("· Bloke: 500"));
        QCOMPARE(wallet.view().emailText, QString());
        QCOMPARE(wallet.view().portalText, QStringLiteral("Portalda Yönet ↗"));
        wallet.openTopUpPage();
        wallet.openBudgetsPage();
        QCOMPARE(store.calls, (QStringList{"openTopUpPage tr", "openBudgetsPage tr"}));
    }

    void walletUnitOfZero()
    {
        // With a unit of 0, balance and held count raw micros, 7 and 3, while the dollar value
        // rounds down to 0.00.
        CreditsViewsFakeStore store;
        TaviCreditAccountProfile profile = profileWith(7, 0);
        profile.heldMicros = 3;
        store.connect(profile);
        TaviCreditsWalletPopoverPresenter wallet(store, Qt::cyan);
        QCOMPARE(wallet.view().balanceText, QStringLiteral("7 cr"));
        QCOMPARE(wallet.view().heldText, QStringLiteral("· Held: 3"));
        QCOMPARE(wallet.view().dollarText, QStringLiteral("≈ $0.00"));
    }

    void dollarValue_data()
    {
        // Negative and non-finite values show as $0.00; anything else is shown with two decimals.
        QTest::addColumn<double>("dollars");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -1.0 << "≈ $0.00";
        QTest::newRow("infinite") << kInfinity << "≈ $0.00";
        QTest::newRow("NaN") << kNaN << "≈ $0.00";
        QTest::newRow("cents") << 1.5 << "≈ $1.50";
    }

    void dollarValue()
    {
        QFETCH(double, dollars);
        QFETCH(QString, text);
        QCOMPARE(TaviCreditsWalletView::dollarValue(dollars), text);
    }

    void walletErrorRow_data()
    {
        // The error row shows for any non-empty text, spaces included, and shows that text
        // unchanged with a 0.16 danger fill.
        QTest::addColumn<OptionalString>("error");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << OptionalString() << false;
        QTest::newRow("empty") << OptionalString(QString()) << false;
        QTest::newRow("spaces") << OptionalString(QStringLiteral("  ")) << true;
        QTest::newRow("message") << OptionalString(QStringLiteral("Gateway down")) << true;
    }

    void walletErrorRow()
    {
        QFETCH(OptionalString, error);
        QFETCH(bool, shown);
        CreditsViewsFakeStore store;
        store.setLastError(error);
        TaviCreditsWalletPopoverPresenter wallet(store, Qt::cyan);
        QCOMPARE(wallet.view().showError, shown);
        if (shown) {
            QCOMPARE(wallet.view().error.text, *error);
            QCOMPARE(wallet.view().error.fill, tone(TaviCreditsTone::danger, 0.16));
        }
    }

    void walletRefreshAndSignOut()
    {
        // Refresh is ignored while the store is already refreshing. Signing out clears the
        // sign-in, so the wallet shows as disconnected afterwards.
        CreditsViewsFakeStore store;
        store.connect(profileWith(1000000));
        TaviCreditsWalletPopoverPresenter wallet(store, Qt::cyan);
        store.setIsRefreshing(true);
        QVERIFY(wallet.view().refreshing);
        wallet.refresh();
        QVERIFY(store.calls.isEmpty());
        store.setIsRefreshing(false);
        wallet.refresh();
        wallet.signOut();
        QCOMPARE(store.calls, (QStringList{"refresh", "signOut"}));
        QVERIFY(!wallet.view().connected);
    }

    void walletStartsItsBlocksAnew()
    {
        // Appearing resets the editor and the auth block and asks for a refresh if the data is
        // older than 300 seconds. Signing out, which moves the wallet between its connected and
        // disconnected views, resets both as well.
        CreditsViewsFakeStore store;
        store.connect(profileWith(1000000));
        TaviCreditsWalletPopoverPresenter wallet(store, Qt::cyan);
        wallet.editor()->toggleExpanded();
        wallet.auth()->toggleReconnectOptions();
        wallet.appeared();
        QCOMPARE(store.calls, QStringList{QStringLiteral("refreshIfStale 300")});
        QVERIFY(!wallet.editor()->view().expanded);
        QCOMPARE(wallet.auth()->state(), TaviCreditsAuthUIState{});
        // Moving to the other group starts them anew too.
        wallet.editor()->toggleExpanded();
        wallet.auth()->toggleOtherOptions();
        store.setIsSignedIn(false);
        QVERIFY(!wallet.editor()->view().expanded);
        QCOMPARE(wallet.auth()->state(), TaviCreditsAuthUIState{});
    }

    void goneEditorIsNotTouched()
    {
        // With holdBudget set, the save stays suspended inside the store. The editor is destroyed
        // before the store is released, and the save must still finish, counted in budgetAnswers,
        // without touching the freed editor. QTRY polls until that count appears.
        CreditsViewsFakeStore store;
        store.holdBudget = true;
        store.connect(profileWith(1000000));
        auto editor = std::make_unique<TaviBudgetEditorPresenter>(store, TaviLanguage::en);
        editor->toggleExpanded();
        editor->saveCaps();
        QCOMPARE(store.calls.size(), 1);
        editor.reset();
        store.release(); // the store answers after the editor is gone
        QTRY_COMPARE(store.budgetAnswers, 1);
    }
};

QTEST_MAIN(tst_TaviCreditsPresenters)
#include "tst_TaviCreditsPresenters.moc"
