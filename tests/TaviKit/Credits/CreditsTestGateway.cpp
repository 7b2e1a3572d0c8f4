/*
 * Builds and tears down the credits test fixture. The constructor saves and clears the three
 * account environment variables, starts the loopback gateway, points BRIMSTEAD_API_URL at it and
 * only then creates the manager. The destructor drops the manager before putting the variables
 * back as they were. creditsErrorSummary turns a captured exception into the short text that tests
 * compare.
 */
#include "CreditsTestGateway.h"

#include "TaviKit/Credits/TaviCreditsError.h"
#include "TaviKit/Utilities/TaviJSONDecodingError.h"
#include "TaviKit/Utilities/TaviURLError.h"

#include <QFile>

namespace {
// The index order here matches m_hadVariables and m_savedVariables.
const char *const kVariables[3] = {"BRIMSTEAD_API_URL", "BRIMSTEAD_ACCOUNT_DIR", "TINDERMOSS_ACCOUNT_DIR"};
} // namespace

CreditsTestGateway::CreditsTestGateway(const TaviCreditsAccountManager::Options &options)
{
    for (int i = 0; i < 3; ++i) {
        // Whether a variable is set is kept apart from its value, so a variable set to an empty
        // string is restored as set rather than removed.
        m_hadVariables[i] = qEnvironmentVariableIsSet(kVariables[i]);
        m_savedVariables[i] = qgetenv(kVariables[i]);
        qunsetenv(kVariables[i]);
    }
    // A gateway that cannot listen aborts the whole test run, since no test could reach it.
    if (!gateway.start())
        qFatal("the loopback gateway cannot listen");
    setGatewayURL(gateway.url());
    manager = std::make_unique<TaviCreditsAccountManager>(options);
}

CreditsTestGateway::~CreditsTestGateway()
{
    // The manager goes first, so its destruction still sees the test's environment.
    manager.reset();
    for (int i = 0; i < 3; ++i) {
        if (m_hadVariables[i])
            qputenv(kVariables[i], m_savedVariables[i]);
        else
            qunsetenv(kVariables[i]);
    }
}

void CreditsTestGateway::setGatewayURL(const QUrl &url)
{
    qputenv("BRIMSTEAD_API_URL", url.toEncoded());
}

QByteArray CreditsTestGateway::primaryBytes() const
{
    QFile file(primaryFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString creditsErrorSummary(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("ok");
    try {
        std::rethrow_exception(error);
    } catch (const TaviCreditsError &e) {
        static const char *const kinds[] = {"insufficientCredits", "serverError", "signInFailed", "invalidGatewayURL",
                                            "notSignedIn", "unauthorized", "signInTimedOut", "signInCancelled"};
        // Indexed by the enum value, so this array must follow the enum's order. Only serverError
        // adds its English description, for example "serverError HTTP 402: ...".
        const QString kind = QLatin1String(kinds[int(e.kind())]);
        return e.kind() == TaviCreditsErrorKind::serverError ? kind + QLatin1Char(' ') + e.description(TaviLanguage::en)
                                                             : kind;
    } catch (const TaviURLError &e) {
        static const char *const kinds[] = {"cancelled", "timedOut", "cannotConnectToHost", "networkConnectionLost",
                                            "cannotFindHost", "secureConnectionFailed", "other"};
        return QStringLiteral("url ") + QLatin1String(kinds[int(e.kind())]);
    } catch (const TaviJSONDecodingError &e) {
        return QStringLiteral("json ") + e.codingPath();
    } catch (const std::exception &e) {
        // Any other standard exception is reported with its what() text.
        return QStringLiteral("other ") + QString::fromUtf8(e.what());
    }
}
