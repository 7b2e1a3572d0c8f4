/*
 * Fake store operations: each one appends a readable line to calls and then answers at once with
 * the result the test chose. When holdBudget is set, saveAppBudget instead waits until release()
 * emits released. signOut also clears the signed-in flag and the profile, the way a real sign-out
 * would.
 */
#include "CreditsViewsFakeStore.h"

#include <QCoroSignal>

namespace {

// Prints an optional amount with QString::number, so 25.0 reads "25" and 1000.5 reads "1000.5"; an
// empty optional reads "none".
QString amount(std::optional<double> value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

} // namespace

QCoro::Task<> CreditsViewsFakeStore::refresh()
{
    calls << QStringLiteral("refresh");
    co_return;
}

QCoro::Task<> CreditsViewsFakeStore::refreshIfStale(double maxAgeSeconds)
{
    calls << QStringLiteral("refreshIfStale ") + QString::number(maxAgeSeconds);
    co_return;
}

QCoro::Task<bool> CreditsViewsFakeStore::saveAppBudget(BudgetChange change)
{
    calls << QStringLiteral("saveAppBudget daily=%1 monthly=%2 app=%3 low=%4")
                 .arg(amount(change.dailyLimitCredits), amount(change.monthlyLimitCredits),
                      change.app.value_or(QStringLiteral("none")), amount(change.lowBalanceThresholdCredits));
    if (holdBudget)
        co_await qCoro(this, &CreditsViewsFakeStore::released);
    ++budgetAnswers;
    co_return budgetResult;
}

QCoro::Task<bool> CreditsViewsFakeStore::deleteAppBudget(std::optional<QString> app)
{
    calls << QStringLiteral("deleteAppBudget app=") + app.value_or(QStringLiteral("none"));
    ++budgetAnswers;
    co_return budgetResult;
}

QCoro::Task<bool> CreditsViewsFakeStore::saveManualToken(QString token)
{
    calls << QStringLiteral("saveManualToken '%1'").arg(token);
    co_return tokenResult;
}

QCoro::Task<> CreditsViewsFakeStore::signOut()
{
    calls << QStringLiteral("signOut");
    setIsSignedIn(false);
    setProfile(std::nullopt);
    co_return;
}
