// The credits gateway's records: decoding by their strict and lenient rules, encoding, the live
// balance update, the budget ratios and warning identities, and the error texts.
#include "TaviKit/Credits/TaviCreditAccountProfile.h"
#include "TaviKit/Credits/TaviCreditsEndpoints.h"
#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Credits/TaviDeviceSignInStart.h"
#include "TaviKit/Credits/TaviGatewayAIModelsResponse.h"
#include "TaviKit/Localization/TaviLanguage.h"
#include "TaviKit/Utilities/TaviJSONDecodingError.h"
#include "TaviKit/Utilities/TaviURLError.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Parses the text into an object and hands a decoder over it to the record's own static decode.
// Parse failures come out of parseObject before any record code runs. The rows "{" and "[]" in
// rejectedDocuments expect these failures as dataCorrupted with an empty path.
template <typename Record>
Record decode(const QByteArray &json)
{
    return Record::decode(TaviJsonDecoder(TaviJsonDecoder::parseObject(json)));
}

// The decoding error of `json` as "<kind> <path>", or "ok".
template <typename Record>
QString failureOf(const QByteArray &json)
{
    try {
        decode<Record>(json);
    } catch (const TaviJSONDecodingError &error) {
        // The array is indexed by the error kind's integer value, so its order must follow the
        // order of the kind enumerators. An empty coding path leaves a trailing space after the
        // kind, as in "dataCorrupted ".
        static const char *const kinds[] = {"keyNotFound", "valueNotFound", "typeMismatch", "dataCorrupted"};
        return QLatin1String(kinds[int(error.kind())]) + QLatin1Char(' ') + error.codingPath();
    }
    // This is reached only when decoding returned normally. Any exception other than
    // TaviJSONDecodingError escapes and fails the test.
    return QStringLiteral("ok");
}

// Balance and available are fixed at 9 micros, so tests vary only the unit, the held micros and
// the threshold. The fixed portal URL lets updatingBalance check that it is carried over
// unchanged.
TaviCreditAccountProfile profileWith(qint64 unit, qint64 held, std::optional<double> threshold = std::nullopt)
{
    return TaviCreditAccountProfile{.balanceMicros = 9, .heldMicros = held, .availableMicros = 9,
                                    .creditUnitMicros = unit, .portalUrl = QStringLiteral("https://portal.test"),
                                    .lowBalanceThresholdCredits = threshold};
}

// Data tables use NaN as the "no value" marker in double columns, because a column cannot be
// optional. Rows are checked with std::isnan, never with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

class tst_TaviCreditsRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty object must decode without error. Micros default to 0, the unit to 1000, the flag
    // to false and the portal to the default URL. Every optional member stays empty.
    void emptyProfileTakesEveryDefault()
    {
        const auto profile = decode<TaviCreditAccountProfile>("{}");
        QCOMPARE(profile, (TaviCreditAccountProfile{.balanceMicros = 0, .heldMicros = 0, .availableMicros = 0,
                                                    .creditUnitMicros = 1000, .lowBalance = false,
                                                    .portalUrl = TaviCreditsEndpoints::defaultPortalURL()}));
        QVERIFY(!profile.userId && !profile.appBudgets && !profile.currentAppBudget && !profile.budgetWarnings);
        // The host is pinned here because the error texts and the portal pages below are built
        // from it.
        QCOMPARE(TaviCreditsEndpoints::defaultPortalHost(), QStringLiteral("account.brimstead.com"));
    }

    // A credit unit below 1 is raised to 1, so both 0 and -5 become 1. When balance_micros is
    // absent or null, the balance is available plus held: 3000000 + 500000 = 3500000. When it is
    // sent, it is kept as sent even if it disagrees, as 7 does here.
    void profileMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("unit");
        QTest::newRow("unit 0 raised to 1") << QByteArray(R"({"credit_unit_micros":0})") << 0LL << 1LL;
        QTest::newRow("unit -5 raised to 1") << QByteArray(R"({"credit_unit_micros":-5})") << 0LL << 1LL;
        QTest::newRow("unit 250 kept") << QByteArray(R"({"credit_unit_micros":250})") << 0LL << 250LL;
        QTest::newRow("balance summed") << QByteArray(R"({"available_micros":3000000,"held_micros":500000})")
                                        << 3500000LL << 1000LL;
        QTest::newRow("balance as sent") << QByteArray(R"({"available_micros":3000000,"balance_micros":7})") << 7LL
                                         << 1000LL;
        QTest::newRow("null balance is absent") << QByteArray(R"({"available_micros":4,"balance_micros":null})")
                                                << 4LL << 1000LL;
        // The exact qint64 maximum must come back unchanged, so the value may not be rounded
        // anywhere between the text and the field.
        QTest::newRow("largest micros") << QByteArray(R"({"available_micros":9223372036854775807})")
                                        << std::numeric_limits<qint64>::max() << 1000LL;
        QTest::newRow("whole number written with a fraction") << QByteArray(R"({"balance_micros":12.0})") << 12LL
                                                              << 1000LL;
    }
    void profileMembers()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, balance);
        QFETCH(qint64, unit);
        const auto profile = decode<TaviCreditAccountProfile>(json);
        QCOMPARE(profile.balanceMicros, balance);
        QCOMPARE(profile.creditUnitMicros, unit);
    }

    // Decoding is type-strict: text for a number, a number for a flag, a fraction or a value past
    // 2^63 - 1 for micros all fail as typeMismatch at that key. A sum that overflows is reported
    // as dataCorrupted at balance_micros, the derived member, not at its inputs. The failing key
    // carries its array index. One bad element rejects the whole document instead of being
    // skipped.
    void rejectedDocuments_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure");
        QTest::newRow("balance as text") << QByteArray(R"({"balance_micros":"3000000"})")
                                         << "typeMismatch balance_micros";
        QTest::newRow("flag as a number") << QByteArray(R"({"low_balance":1})") << "typeMismatch low_balance";
        QTest::newRow("fractional micros") << QByteArray(R"({"held_micros":1.5})") << "typeMismatch held_micros";
        QTest::newRow("micros beyond 64 bits") << QByteArray(R"({"held_micros":9223372036854775808})")
                                               << "typeMismatch held_micros";
        QTest::newRow("summed balance overflows")
            << QByteArray(R"({"available_micros":9223372036854775807,"held_micros":1})")
            << "dataCorrupted balance_micros";
        QTest::newRow("one budget without its app")
            << QByteArray(R"({"app_budgets":[{"app":"Quillon"},{"daily_limit_credits":5}]})")
            << "keyNotFound app_budgets[1].app";
        QTest::newRow("one bad warning") << QByteArray(R"({"budget_warnings":[{"kind":"k","severity":"s"}]})")
                                         << "keyNotFound budget_warnings[0].message";
        QTest::newRow("warning app of another type")
            << QByteArray(R"({"budget_warnings":[{"kind":"k","severity":"s","message":"m","app":3}]})")
            << "typeMismatch budget_warnings[0].app";
        QTest::newRow("current budget not an object") << QByteArray(R"({"current_app_budget":[]})")
                                                      << "typeMismatch current_app_budget";
        QTest::newRow("not JSON") << QByteArray("{") << "dataCorrupted ";
        QTest::newRow("not an object") << QByteArray("[]") << "dataCorrupted ";
    }
    void rejectedDocuments()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        QCOMPARE(failureOf<TaviCreditAccountProfile>(json), failure);
    }

    // Unlike the profile, the device sign-in start record has no defaults. A missing member is
    // keyNotFound and a null one is valueNotFound. In the last row every other member is missing
    // too, yet the failure names device_code, so that member is checked first.
    void strictRecordsNeedEveryMember_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failure");
        // The shared prefix ends in a comma so that each row appends the remaining members. The
        // escaped slashes are valid JSON for "/".
        const QByteArray start = R"("device_code":"d","user_code":"U","verification_uri":"https:\/\/v.test",)";
        QTest::newRow("device start whole")
            << QByteArray("{" + start + R"("verification_uri_complete":"https:\/\/v.test/U","expires_in":600,"interval":5})")
            << "ok";
        QTest::newRow("device start without the complete address")
            << QByteArray("{" + start + R"("expires_in":600,"interval":5})") << "keyNotFound verification_uri_complete";
        QTest::newRow("device start interval as text")
            << QByteArray("{" + start + R"("verification_uri_complete":"x","expires_in":600,"interval":"5"})")
            << "typeMismatch interval";
        QTest::newRow("device start null code")
            << QByteArray(R"({"device_code":null})") << "valueNotFound device_code";
    }
    void strictRecordsNeedEveryMember()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failure);
        QCOMPARE(failureOf<TaviDeviceSignInStart>(json), failure);
    }

    // The models answer keeps credit_unit_micros 0 as 0, where the profile would raise it to 1.
    // Each provider's hold_usd is required, and alias elements are type-checked with their index
    // in the path.
    void modelsAnswerIsStrictAndKeepsItsUnit()
    {
        const QByteArray provider = R"({"id":"p","name":"P","description":"d","status":"live","price_multiplier":1.5,)"
                                    R"("hold_usd":0.25,"models":["m1","m2"]})";
        const auto models = decode<TaviGatewayAIModelsResponse>(
            R"({"credit_unit_micros":0,"aliases":["fast"],"providers":[)" + provider + "]}");
        QCOMPARE(models.creditUnitMicros, 0);
        QCOMPARE(models.providers.size(), 1);
        QCOMPARE(models.providers[0].models, (QStringList{"m1", "m2"}));
        QCOMPARE(models.providers[0].holdUSD, 0.25);
        // toJson gives an optional document. Decoding that document again must give back an equal
        // record, which pins the encoder to the decoder's key names.
        QCOMPARE(decode<TaviGatewayAIModelsResponse>(*models.toJson()), models);

        QByteArray withoutHold = provider;
        withoutHold.replace(R"("hold_usd":0.25,)", "");
        QCOMPARE(failureOf<TaviGatewayAIModelsResponse>(R"({"credit_unit_micros":1,"aliases":[],"providers":[)"
                                                        + withoutHold + "]}"),
                 QStringLiteral("keyNotFound providers[0].hold_usd"));
        QCOMPARE(failureOf<TaviGatewayAIModelsResponse>(R"({"credit_unit_micros":1,"aliases":[1],"providers":[]})"),
                 QStringLiteral("typeMismatch aliases[0]"));
    }

    // A daily_ratio sent by the gateway wins over the computed one. Otherwise the ratio is spent
    // over limit, so 40 / 50 = 0.8. A limit of 0 gives no ratio and does not count as a limit. A
    // monthly limit alone counts as a limit but gives no daily ratio.
    void budgetDefaultsAndRatios_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("dailyRatio"); // NaN: none
        QTest::addColumn<bool>("hasAnyLimit");
        QTest::newRow("app only") << QByteArray(R"({"app":"Quillon"})") << kNaN << false;
        QTest::newRow("spent over limit") << QByteArray(R"({"app":"a","daily_limit_credits":50,"spent_today_credits":40})")
                                          << 0.8 << true;
        QTest::newRow("gateway's ratio wins")
            << QByteArray(R"({"app":"a","daily_limit_credits":50,"spent_today_credits":40,"daily_ratio":0.1})") << 0.1
            << true;
        QTest::newRow("limit 0") << QByteArray(R"({"app":"a","daily_limit_credits":0,"spent_today_credits":4})") << kNaN
                                 << false;
        QTest::newRow("monthly limit only") << QByteArray(R"({"app":"a","monthly_limit_credits":9})") << kNaN << true;
    }
    void budgetDefaultsAndRatios()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, dailyRatio);
        QFETCH(bool, hasAnyLimit);
        const auto budget = decode<TaviAppBudgetStatus>(json);
        // A NaN in the column means no ratio is expected, so presence is compared first. The value
        // is compared only when one exists.
        QCOMPARE(budget.effectiveDailyRatio().has_value(), !std::isnan(dailyRatio));
        if (!std::isnan(dailyRatio))
            QCOMPARE(*budget.effectiveDailyRatio(), dailyRatio);
        QCOMPARE(budget.hasAnyLimit(), hasAnyLimit);
        // Every row must also survive an encode and decode round trip unchanged.
        QCOMPARE(decode<TaviAppBudgetStatus>(*budget.toJson()), budget);
    }

    void appOnlyBudgetIsAllDefaults()
    {
        QCOMPARE(decode<TaviAppBudgetStatus>(R"({"app":"Quillon"})"), (TaviAppBudgetStatus{.app = "Quillon"}));
        // A NaN daily limit is not counted as a limit, the same as an absent one.
        QCOMPARE((TaviAppBudgetStatus{.app = "a", .dailyLimitCredits = kNaN}.hasAnyLimit()), false);
    }

    // "critical" is matched case-insensitively but against the whole severity. Extra letters or a
    // trailing blank make the warning non-critical.
    void warningCriticalityAndIdentity_data()
    {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<bool>("critical");
        QTest::newRow("lower") << "critical" << true;
        QTest::newRow("capital") << "Critical" << true;
        QTest::newRow("upper") << "CRITICAL" << true;
        QTest::newRow("mixed") << "cRiTiCaL" << true;
        QTest::newRow("within other text") << "critically" << false;
        QTest::newRow("with a blank") << "critical " << false;
        QTest::newRow("warning") << "warning" << false;
    }
    void warningCriticalityAndIdentity()
    {
        QFETCH(QString, severity);
        QFETCH(bool, critical);
        const TaviBudgetWarning warning{.kind = "low", .severity = severity, .message = "m"};
        QCOMPARE(warning.isCritical(), critical);
        // The id joins kind, severity, app and message with "|". An absent app leaves nothing
        // between two bars, so this one reads "low|" + severity + "||m".
        QCOMPARE(warning.id(), "low|" + severity + "||m");
        const TaviBudgetWarning emptyApp{.kind = "low", .severity = severity, .app = QString(), .message = "m"};
        // An empty app string and an absent app produce the same id, so two such warnings count as
        // one identity.
        QCOMPARE(emptyApp.id(), warning.id());
    }

    // Absent optional members are left out of the written object, also inside warnings. The
    // balance is written as the derived sum 5 + 1 = 6, and the default unit 1000 is written
    // explicitly.
    void encodersLeaveAbsentMembersOut()
    {
        const QByteArray json =
            R"({"user_id":"u","available_micros":5,"held_micros":1,"budget_warnings":[{"kind":"k","severity":"s","message":"m"}]})";
        const auto profile = decode<TaviCreditAccountProfile>(json);
        const QJsonObject written = QJsonDocument::fromJson(*profile.toJson()).object();
        QVERIFY(!written.contains("email"));
        QVERIFY(!written.contains("app_budgets"));
        QVERIFY(!written.contains("low_balance_threshold_credits"));
        QVERIFY(!written["budget_warnings"].toArray()[0].toObject().contains("app"));
        QCOMPARE(written["balance_micros"].toInteger(), 6);
        QCOMPARE(written["credit_unit_micros"].toInteger(), 1000);
        QCOMPARE(decode<TaviCreditAccountProfile>(*profile.toJson()), profile);
        // JSON has no form for NaN.
        TaviCreditAccountProfile unwritable = profile;
        unwritable.lowBalanceThresholdCredits = kNaN;
        // NaN in a single member makes toJson give no document at all, rather than dropping or
        // nulling that member.
        QVERIFY(!unwritable.toJson());
    }

    // Finite dollars that fit win over credits. They become micros with halves rounded away from
    // zero: 1.25 gives 1250000, 2.5 micros gives 3, 0.5 gives 1 and 0.4 gives 0. Negative dollars
    // give 0. NaN, infinite or huge dollars fall back to credits times unit, so 5 × 1000 = 5000. A
    // unit of 0 counts as 1, so 7 credits give 7. With no threshold, 1250 credits is low and 2500
    // is not. When neither input is usable, or credits overflow, the profile is unchanged.
    void updatingBalance_data()
    {
        QTest::addColumn<double>("usd");     // NaN column value: not given (see `given` flags)
        QTest::addColumn<bool>("usdGiven");
        QTest::addColumn<double>("credits");
        QTest::addColumn<bool>("creditsGiven");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<qint64>("available"); // -1: unchanged
        QTest::addColumn<bool>("low");
        QTest::newRow("dollars win") << 1.25 << true << 3.0 << true << 1000LL << 1250000LL << true;
        QTest::newRow("credits alone") << 0.0 << false << 2500.0 << true << 1000LL << 2500000LL << false;
        QTest::newRow("NaN dollars use credits") << kNaN << true << 5.0 << true << 1000LL << 5000LL << true;
        QTest::newRow("huge dollars use credits") << 1e300 << true << 5.0 << true << 1000LL << 5000LL << true;
        QTest::newRow("infinite dollars use credits") << kInfinity << true << 7.0 << true << 1000LL << 7000LL << true;
        QTest::newRow("negative dollars") << -3.0 << true << 0.0 << false << 1000LL << 0LL << true;
        QTest::newRow("half a micro and more rounds up") << 0.0000025 << true << 0.0 << false << 1000LL << 3LL << true;
        QTest::newRow("a half micro rounds away from zero") << 0.0000005 << true << 0.0 << false << 1000LL << 1LL
                                                             << true;
        QTest::newRow("less than half a micro") << 0.0000004 << true << 0.0 << false << 1000LL << 0LL << true;
        QTest::newRow("credits at a unit below 1") << 0.0 << false << 7.0 << true << 0LL << 7LL << true;
        QTest::newRow("nothing given") << 0.0 << false << 0.0 << false << 1000LL << -1LL << false;
        QTest::newRow("both unusable") << kNaN << true << kInfinity << true << 0LL << -1LL << false;
        QTest::newRow("credits beyond 64 bits") << 0.0 << false << 1e300 << true << 1000LL << -1LL << false;
    }
    void updatingBalance()
    {
        QFETCH(double, usd);
        QFETCH(bool, usdGiven);
        QFETCH(double, credits);
        QFETCH(bool, creditsGiven);
        QFETCH(qint64, unit);
        QFETCH(qint64, available);
        QFETCH(bool, low);
        const TaviCreditAccountProfile before = profileWith(unit, 500000);
        const TaviCreditAccountProfile after = before.updatingBalance(usdGiven ? std::optional(usd) : std::nullopt,
                                                                      creditsGiven ? std::optional(credits) : std::nullopt);
        // available -1 marks the rows whose update is ignored. The whole profile, unit included,
        // must then equal the input.
        if (available < 0) {
            QCOMPARE(after, before); // its unit below 1 included
            return;
        }
        QCOMPARE(after.availableMicros, available);
        // The balance is rebuilt as the new available plus the untouched 500000 held, for example
        // 1250000 + 500000 = 1750000.
        QCOMPARE(after.balanceMicros, available + 500000);
        QCOMPARE(after.heldMicros, 500000);
        // A unit below 1 in the input comes out raised to 1 whenever an update is applied.
        QCOMPARE(after.creditUnitMicros, std::max<qint64>(unit, 1));
        QCOMPARE(after.lowBalance, low);
        QCOMPARE(after.portalUrl, before.portalUrl);
    }

    // The threshold is in credits. At a unit of 1000, 0.02 USD is 20000 micros, or 20 credits,
    // which is above 10. 0.005 USD is 5 credits, which is low. With a NaN threshold, 1 credit is
    // not low but a zero balance still is.
    void updatingBalanceThresholds()
    {
        QVERIFY(!profileWith(1000, 0, 10).updatingBalance(0.02, std::nullopt).lowBalance);  // 20 credits, limit 10
        QVERIFY(profileWith(1000, 0, 10).updatingBalance(0.005, std::nullopt).lowBalance);  // 5 credits
        QVERIFY(!profileWith(1000, 0, kNaN).updatingBalance(0.001, std::nullopt).lowBalance); // NaN limit
        QVERIFY(profileWith(1000, 0, kNaN).updatingBalance(0.0, std::nullopt).lowBalance);    // nothing left
        // A balance that would not fit beside the held micros is ignored.
        const TaviCreditAccountProfile heavy = profileWith(1000, std::numeric_limits<qint64>::max() - 10);
        QCOMPARE(heavy.updatingBalance(1.0, std::nullopt), heavy);
        // withLiveBalance reports the same overflow as an empty result, while updatingBalance
        // answers it with the unchanged profile.
        QVERIFY(!heavy.withLiveBalance(1.0, std::nullopt));
    }

    void creditsComputedWithTheUnit()
    {
        // A unit of 0 is used as 1 when dividing, so 9 micros give 9 credits and 3000 held give
        // 3000. With a unit of 250 the result is 9 / 250. Dollars ignore the unit: 9 micros are
        // 0.000009 USD.
        const TaviCreditAccountProfile profile = profileWith(0, 3000);
        QCOMPARE(profile.creditsAvailable(), 9.0);
        QCOMPARE(profile.creditsHeld(), 3000.0);
        QCOMPARE(profileWith(250, 0).creditsAvailable(), 9.0 / 250);
        QCOMPARE(profileWith(250, 0).availableUSD(), 0.000009);
    }

    // Texts that name the portal interpolate the default host. A server error with an empty
    // message still keeps "HTTP 503: " with its trailing space. A sign-in failure's text is
    // returned as given in both languages, with its blanks kept.
    void errorTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        const QString host = TaviCreditsEndpoints::defaultPortalHost();
        QTest::newRow("insufficient") << int(TaviCreditsErrorKind::insufficientCredits)
                                      << "Insufficient Brimstead Credits. Top up at " + host
                                             + " or switch to your own API key / local Ollama."
                                      << "Brimstead Krediniz yetersiz. " + host
                                             + " üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel "
                                               "Ollama'ya geçebilirsiniz.";
        QTest::newRow("gateway URL") << int(TaviCreditsErrorKind::invalidGatewayURL)
                                     << "Invalid Brimstead API gateway URL." << "Geçersiz Brimstead API geçit adresi.";
        QTest::newRow("not signed in") << int(TaviCreditsErrorKind::notSignedIn)
                                       << "Connect your " + host + " account first to use Brimstead Credits."
                                       << "Brimstead Kredisi kullanmak için önce " + host + " hesabınızı bağlayın.";
        QTest::newRow("unauthorized") << int(TaviCreditsErrorKind::unauthorized)
                                      << "Your Brimstead session expired. Please reconnect your " + host + " account."
                                      << "Brimstead oturumunuzun süresi doldu. Lütfen " + host
                                             + " hesabınızı yeniden bağlayın.";
        QTest::newRow("timed out") << int(TaviCreditsErrorKind::signInTimedOut)
                                   << "Browser sign-in timed out. Please try connecting again."
                                   << "Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin.";
        QTest::newRow("cancelled") << int(TaviCreditsErrorKind::signInCancelled) << "Sign-in was cancelled."
                                   << "Hesap bağlantısı iptal edildi.";
        QTest::newRow("server error, empty message") << int(TaviCreditsErrorKind::serverError) << "HTTP 503: "
                                                     << "HTTP 503: ";
        QTest::newRow("sign-in failure as given") << int(TaviCreditsErrorKind::signInFailed) << " Bağlantı  "
                                                  << " Bağlantı  ";
    }
    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        // The lambda picks the factory for the row's kind. signInFailed is built from the English
        // column itself. The 42 given to insufficientCredits appears in neither expected text.
        // signInCancelled is built after the switch so that every path returns a value.
        const TaviCreditsError error = [&] {
            switch (TaviCreditsErrorKind(kind)) {
            case TaviCreditsErrorKind::insufficientCredits: return TaviCreditsError::insufficientCredits(42);
            case TaviCreditsErrorKind::serverError: return TaviCreditsError::serverError(503, QString());
            case TaviCreditsErrorKind::signInFailed: return TaviCreditsError::signInFailed(english);
            case TaviCreditsErrorKind::invalidGatewayURL: return TaviCreditsError::invalidGatewayURL();
            case TaviCreditsErrorKind::notSignedIn: return TaviCreditsError::notSignedIn();
            case TaviCreditsErrorKind::unauthorized: return TaviCreditsError::unauthorized();
            case TaviCreditsErrorKind::signInTimedOut: return TaviCreditsError::signInTimedOut();
            case TaviCreditsErrorKind::signInCancelled: break;
            }
            return TaviCreditsError::signInCancelled();
        }();
        QCOMPARE(error.description(TaviLanguage::en), english);
        QCOMPARE(error.description(TaviLanguage::tr), turkish);
        // what() must carry the English text, encoded as UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), english);
    }

    void serverErrorKeepsItsMessageWhole()
    {
        // Leading blanks, JSON, a newline and 20000 further characters must reach the description
        // untrimmed and untruncated. The German request gets the same "HTTP 402: " form.
        const QString message = QStringLiteral("  {\"error\":\"x\"}\n") + QString(20000, QLatin1Char('y'));
        QCOMPARE(TaviCreditsError::serverError(402, message).description(TaviLanguage::de),
                 "HTTP 402: " + message);
    }

    void platformErrorTexts()
    {
        // Descriptions of decoding errors quote the coding path in every language.
        QCOMPARE(TaviJSONDecodingError::typeMismatch("balance_micros").description(TaviLanguage::en),
                 QStringLiteral("The data couldn't be read because \"balance_micros\" isn't in the correct format."));
        QCOMPARE(TaviJSONDecodingError::keyNotFound("app_budgets[0].app").description(TaviLanguage::tr),
                 QStringLiteral("Veri okunamadı: \"app_budgets[0].app\" eksik."));
        QCOMPARE(TaviURLError::fromNetworkError(1, "Connection refused").kind(), TaviURLErrorKind::cannotConnectToHost);
        QVERIFY(TaviURLError::cancelled().isCancellation());
        QCOMPARE(TaviURLError::timedOut().description(TaviLanguage::tr), QStringLiteral("İstek zaman aşımına uğradı."));
    }
};

QTEST_GUILESS_MAIN(tst_TaviCreditsRecords)
#include "tst_TaviCreditsRecords.moc"
