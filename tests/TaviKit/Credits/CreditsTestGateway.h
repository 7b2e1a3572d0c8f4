#pragma once

#include "QuillonTestEnvironment.h"
#include "TaviScriptedHttpServer.h"
#include "TaviKit/Credits/TaviCreditsAccountManager.h"
#include "TaviKit/Utilities/TaviWaitFor.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

// A private HOME/XDG tree with the account folders cleared from the environment, a loopback
// gateway that BRIMSTEAD_API_URL points at, and a manager over both.
class CreditsTestGateway
{
public:
    explicit CreditsTestGateway(const TaviCreditsAccountManager::Options &options = {});
    ~CreditsTestGateway();

    CreditsTestGateway(const CreditsTestGateway &) = delete;
    CreditsTestGateway &operator=(const CreditsTestGateway &) = delete;

    QuillonTestEnvironment environment;
    TaviScriptedHttpServer gateway;
    std::unique_ptr<TaviCreditsAccountManager> manager;

    // Points BRIMSTEAD_API_URL elsewhere (a refused port, another server).
    void setGatewayURL(const QUrl &url);
    QString primaryFile() const { return manager->primaryAccountFile(); }
    // The primary file's bytes; empty when it does not exist.
    QByteArray primaryBytes() const;

private:
    QByteArray m_savedVariables[3];
    bool m_hadVariables[3] = {};
};

// What a finished task gave: its value, or what it threw.
template <typename T>
struct CreditsOutcome
{
    std::optional<T> value;
    std::exception_ptr error;

    // "ok", or the error: a TaviCreditsError kind ("unauthorized", "serverError HTTP 402: ..."),
    // "url <kind>" or "json <path>".
    QString errorSummary() const;
};

QString creditsErrorSummary(const std::exception_ptr &error);

template <typename T>
QString CreditsOutcome<T>::errorSummary() const
{
    return creditsErrorSummary(error);
}

// Runs the task to its end.
template <typename T>
CreditsOutcome<T> creditsRun(QCoro::Task<T> task)
{
    CreditsOutcome<T> outcome;
    try {
        outcome.value.emplace(taviWaitFor(std::move(task)));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

inline CreditsOutcome<bool> creditsRun(QCoro::Task<> task)
{
    CreditsOutcome<bool> outcome;
    try {
        taviWaitFor(std::move(task));
        outcome.value = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}
