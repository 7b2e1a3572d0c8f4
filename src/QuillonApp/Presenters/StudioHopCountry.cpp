/*
 * Maps relay fingerprints to the country shown beside each hop: lookup finds the code by
 * fingerprint, and fromCode turns it into a code and a flag.
 */
#include "QuillonApp/Presenters/StudioHopCountry.h"

#include "QuillonCore/Models/TorExitCountry.h"

const QString StudioHopCountry::unknownCode = QStringLiteral("??");

namespace {

bool isTwoLetterCode(const QString &code)
{
    return code.size() == 2 && code.at(0) >= QLatin1Char('A') && code.at(0) <= QLatin1Char('Z')
        && code.at(1) >= QLatin1Char('A') && code.at(1) <= QLatin1Char('Z');
}

QString bareFingerprint(const QString &fingerprint)
{
    QString bare = fingerprint.trimmed();
    if (bare.startsWith(QLatin1Char('$')))
        bare.remove(0, 1);
    return bare.toUpper();
}

} // namespace

StudioHopCountry StudioHopCountry::fromCode(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    if (!isTwoLetterCode(upper))
        return StudioHopCountry{unknownCode, QStringLiteral("\U0001F3F3\uFE0F")};
    return StudioHopCountry{upper, TorExitCountry::regionalFlag(upper)};
}

StudioHopCountry StudioHopCountry::lookup(const Map &countries, const QString &fingerprint)
{
    // Tries the key as given, then bare and upper case, then with "$": "$abc" is looked up as
    // "$abc", then "ABC", then "$ABC".
    auto found = countries.constFind(fingerprint);
    if (found == countries.constEnd()) {
        const QString bare = bareFingerprint(fingerprint);
        found = countries.constFind(bare);
        if (found == countries.constEnd())
            found = countries.constFind(QLatin1Char('$') + bare);
    }
    // A miss passes an empty code, which fails the two-letter test and so gives unknown.
    return fromCode(found == countries.constEnd() ? QString() : found.value());
}
