/*
 * Builds the exit-country catalogue from a fixed table of codes and names. It computes a flag from
 * each code and puts an automatic row in front. It also provides lookup, JSON conversion, and
 * equality and hashing over all four fields. find searches the catalogue and falls back to a
 * made-up row, so callers always get a country back.
 */
#include "QuillonCore/Models/TorExitCountry.h"

#include "TaviKit/Localization/TaviText.h"
#include "TaviKit/Localization/TaviGraphemes.h"

#include <QHashFunctions>

const QString TorExitCountry::autoCode = QStringLiteral("AUTO");

namespace {

// The pair of regional-indicator symbols of a two-letter code.
QString flagFor(const char *code)
{
    QString flag;
    for (int i = 0; i < 2; ++i) {
        // Expects two upper-case letters A–Z: "DE" gives 0x1F1E6 + 3 followed by 0x1F1E6 + 4.
        const char32_t symbol = 0x1F1E6 + static_cast<char32_t>(code[i] - 'A');
        flag += QString::fromUcs4(&symbol, 1);
    }
    return flag;
}

struct Row {
    const char *code;
    const char *nameEN;
    const char *nameTR;
};

// Fifteen rows; catalog() adds the automatic row in front, giving sixteen. The names are UTF-8
// literals so they can hold Turkish letters.
const Row kRows[] = {
    {"DE", "Germany", "Almanya"},
    {"NL", "Netherlands", "Hollanda"},
    {"CH", "Switzerland", "İsviçre"},
    {"SE", "Sweden", "İsveç"},
    {"IS", "Iceland", "İzlanda"},
    {"FR", "France", "Fransa"},
    {"GB", "United Kingdom", "Birleşik Krallık"},
    {"US", "United States", "Amerika Birleşik Devletleri"},
    {"CA", "Canada", "Kanada"},
    {"JP", "Japan", "Japonya"},
    {"SG", "Singapore", "Singapur"},
    {"FI", "Finland", "Finlandiya"},
    {"NO", "Norway", "Norveç"},
    {"AT", "Austria", "Avusturya"},
    {"RO", "Romania", "Romanya"},
};

} // namespace

// Upper-cases the code, so "de" and "DE" build equal rows; the other three texts are kept as
// given.
TorExitCountry::TorExitCountry(const QString &code_, const QString &flag_, const QString &nameEN_,
                               const QString &nameTR_)
    : code(code_.toUpper()), flag(flag_), nameEN(nameEN_), nameTR(nameTR_)
{
}

QString TorExitCountry::displayName(TaviLanguage language) const
{
    return taviText(nameEN, nameTR, language);
}

const QList<TorExitCountry> &TorExitCountry::catalog()
{
    // A function-local static is built exactly once, also under concurrent first use.
    static const QList<TorExitCountry> rows = [] {
        QList<TorExitCountry> list;
        const char32_t globe = 0x1F310;
        // The automatic row is appended first so it heads the list.
        list.append(TorExitCountry(autoCode, QString::fromUcs4(&globe, 1), QStringLiteral("Automatic (Fastest)"),
                                   QStringLiteral("Otomatik (En Hızlı)")));
        for (const Row &row : kRows) {
            // Codes are plain ASCII, so fromLatin1 is enough; the names need fromUtf8 to keep
            // letters such as ş.
            list.append(TorExitCountry(QString::fromLatin1(row.code), flagFor(row.code),
                                       QString::fromUtf8(row.nameEN), QString::fromUtf8(row.nameTR)));
        }
        return list;
    }();
    return rows;
}

TorExitCountry TorExitCountry::find(const QString &code)
{
    // " de " becomes "DE" and matches Germany. "xx" matches nothing and yields a row whose code
    // and both names are "XX".
    const QString normalized = code.trimmed().toUpper();
    for (const TorExitCountry &row : catalog()) {
        if (row.code == normalized)
            return row;
    }
    return TorExitCountry(normalized, QStringLiteral("\U0001F3F3\uFE0F"), normalized, normalized);
}

QJsonObject TorExitCountry::toJson() const
{
    return QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("flag"), flag},
                       {QStringLiteral("nameEN"), nameEN},
                       {QStringLiteral("nameTR"), nameTR}};
}

std::optional<TorExitCountry> TorExitCountry::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char *key : {"code", "flag", "nameEN", "nameTR"}) {
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    // Fields are assigned directly, not through the constructor, so a lower-case code in the JSON
    // stays lower-case.
    TorExitCountry country;
    country.code = o.value(QStringLiteral("code")).toString();
    country.flag = o.value(QStringLiteral("flag")).toString();
    country.nameEN = o.value(QStringLiteral("nameEN")).toString();
    country.nameTR = o.value(QStringLiteral("nameTR")).toString();
    return country;
}

bool TorExitCountry::operator==(const TorExitCountry &o) const
{
    return code == o.code && flag == o.flag && nameEN == o.nameEN && nameTR == o.nameTR;
}

size_t qHash(const TorExitCountry &country, size_t seed) noexcept
{
    // Hashes the same four fields that operator== compares, so equal rows hash alike.
    return qHashMulti(seed, country.code, country.flag, country.nameEN, country.nameTR);
}
