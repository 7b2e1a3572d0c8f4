#include "QuillonCore/Engine/TorURLCommand.h"

#include "QuillonCore/Engine/TorConfigGenerator.h"

#include <QUrlQuery>

namespace {
// Strips every leading and trailing '/', so "//connect/" becomes "connect". A path of only slashes
// becomes empty, which parse treats as open.
QString trimSlashes(const QString &path)
{
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && path.at(begin) == QLatin1Char('/'))
        ++begin;
    while (end > begin && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.mid(begin, end - begin);
}

std::optional<TorURLCommand> countryFromQuery(const QUrl &url)
{
    if (!url.hasQuery())
        return std::nullopt;
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        // The key is matched without regard to case. Only the first "code" item counts: an invalid
        // one returns nothing rather than going on to a later item.
        if (item.first.toLower() != QLatin1String("code"))
            continue;
        // The code is trimmed and upper-cased before validation, so "de " is checked as "DE".
        const QString code = item.second.trimmed().toUpper();
        if (code.isEmpty() || !TorConfigGenerator::isValidExitCountryCode(code))
            return std::nullopt;
        return TorURLCommand::country(code);
    }
    return std::nullopt;
}
} // namespace

std::optional<TorURLCommand> TorURLCommand::parse(const QUrl &url)
{
    if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("quillon"))
        return std::nullopt;

    const QString host = url.host(QUrl::FullyDecoded).trimmed().toLower();
    const QString path = trimSlashes(url.path(QUrl::FullyDecoded)).toLower();
    const QString verb = host.isEmpty() ? path : host;

    if (verb == QLatin1String("connect") || verb == QLatin1String("start"))
        return connect();
    if (verb == QLatin1String("disconnect") || verb == QLatin1String("stop"))
        return disconnect();
    if (verb == QLatin1String("toggle"))
        return toggle();
    if (verb == QLatin1String("newnym") || verb == QLatin1String("new-identity") || verb == QLatin1String("rotate"))
        return newIdentity();
    if (verb == QLatin1String("country") || verb == QLatin1String("exit"))
        return countryFromQuery(url);
    if (verb.isEmpty() || verb == QLatin1String("open") || verb == QLatin1String("studio"))
        return open();
    return std::nullopt;
}
