/*
 * Maps the running program's names to one of the product identities. kNames holds one name per
 * enum value, in declaration order, so an identity's index selects its name, and the lower-cased
 * names form the raw-value table. resolve() reduces a name to the lower-cased last dotted piece
 * with only letters, marks and digits kept, then tries the aliases first and the raw values
 * second. identify() tries the bundle identifier, the display name and the bundle name, then falls
 * back to the process name. current() feeds it the Qt application's names.
 */
#include "TaviKit/Design/Emblems/TaviAppIdentity.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QJsonValue>

namespace {

// Entry i is the name of Value(i). Both rawValue() and the raw-value table index this array, so
// its order must follow the enum.
constexpr const char *kNames[TaviAppIdentity::count] = {
    "ambrel", "marrowNote", "tidePost", "dunmere", "elsworth", "fenwick", "glimmerly", "hollins",
    "inkberry", "juniperDesk", "kestrin", "lorrimer", "mossvane", "nettlefold", "orrisk", "pindar",
    "harrowin", "gallivor", "quenby", "rookhaven", "saltmere", "thistlecap", "umberline", "carrowen",
    "vellumry", "wickerly", "yarrowind", "sorrelin", "zephyrine", "aldercrest", "bramblet",
    "cindertone", "dapplewave", "embervox", "flickerly", "glowmere", "hushbell", "irisreel", "jangleby",
    "kaleidra", "cassivel", "ondrel", "lumenreel", "murmurly", "nocturna", "opaline", "prismora",
    "quaverly", "reverbin",
    "ashgrove", "pellucid", "verrine", "straken", "bastionel", "cobblegate", "driftwall", "wendmark",
    "eyrieport", "flintlatch", "gatewarden", "hearthlink", "ironvale", "jettywatch", "quillon", "keelgard",
    "brannock", "felspar", "lanternfall", "moorbeacon", "nimbusgate", "outpostly", "palisadon",
    "quarrystone", "ravelin", "sentrywood", "tollbridge", "undercroft", "vantagel", "wardenby",
    "yewshield", "zinnwald", "arbourlink",
};

// Older and longer names of some products, already in normalised form; checked in order.
struct Alias {
    const char *key;
    TaviAppIdentity::Value identity;
};
// These keys are compared after normalisation. For example, "com.brimstead.Wend-Grid" gives the
// last piece "Wend-Grid", then "wend-grid", and dropping the dash leaves "wendgrid", which
// resolves to wendmark.
constexpr Alias kAliases[] = {
    {"wendgrid", TaviAppIdentity::wendmark},
    {"tidelanternharborpost", TaviAppIdentity::tidePost},
    {"tidelanternpost", TaviAppIdentity::tidePost},
    {"marrow", TaviAppIdentity::marrowNote},
    {"juniper", TaviAppIdentity::juniperDesk},
};

const QHash<QString, TaviAppIdentity::Value> &rawValueTable()
{
    // Built once on first use; a function-local static is initialised thread-safely under C++11.
    // Keys are lower case: "marrowNote" is stored as "marrownote".
    static const QHash<QString, TaviAppIdentity::Value> table = [] {
        QHash<QString, TaviAppIdentity::Value> t;
        for (int i = 0; i < TaviAppIdentity::count; ++i)
            t.insert(QString::fromLatin1(kNames[i]).toLower(), TaviAppIdentity::Value(i));
        return t;
    }();
    return table;
}

// Letters, marks and numbers are kept, while punctuation, spaces and symbols are dropped. For
// example, "tide post!" becomes "tidepost".
bool isAlphanumeric(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

QString processName()
{
    // With an application object this is the executable's file name. Otherwise it is the last path
    // piece of the /proc/self/exe link target, which is empty when that link cannot be read.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', -1);
}

} // namespace

QString TaviAppIdentity::rawValue() const
{
    // m_value indexes kNames directly.
    return QString::fromLatin1(kNames[m_value]).toLower();
}

std::optional<TaviAppIdentity> TaviAppIdentity::fromRaw(const QString &rawValue)
{
    const auto &table = rawValueTable();
    // Raw values are lower case, so fromRaw("marrowNote") fails here, while resolve("marrowNote")
    // succeeds through normalizedKey.
    const auto it = table.constFind(rawValue);
    if (it == table.constEnd())
        return std::nullopt;
    return TaviAppIdentity(*it);
}

QList<TaviAppIdentity> TaviAppIdentity::allCases()
{
    QList<TaviAppIdentity> cases;
    cases.reserve(count);
    for (int i = 0; i < count; ++i)
        cases.append(TaviAppIdentity(Value(i)));
    return cases;
}

QString TaviAppIdentity::normalizedKey(const QString &name)
{
    // With SkipEmptyParts, a trailing dot is ignored, so "com.brimstead.quillon." still yields
    // "quillon". A name made only of dots has no pieces, so the whole name is used instead.
    const QStringList pieces = name.split(u'.', Qt::SkipEmptyParts);
    const QString lowered = (pieces.isEmpty() ? name : pieces.constLast()).toLower();
    QString key;
    // Iterating UCS-4 judges a surrogate pair as one code point, not as two halves.
    for (char32_t scalar : lowered.toUcs4()) {
        if (isAlphanumeric(scalar))
            key.append(QString::fromUcs4(&scalar, 1));
    }
    return key;
}

std::optional<TaviAppIdentity> TaviAppIdentity::resolve(const QString &name)
{
    const QString key = normalizedKey(name);
    // An alias wins over a raw value with the same key.
    for (const Alias &alias : kAliases) {
        if (key == QLatin1String(alias.key))
            return TaviAppIdentity(alias.identity);
    }
    return fromRaw(key);
}

std::optional<TaviAppIdentity> TaviAppIdentity::identify(const QString &bundleIdentifier,
                                                         const QString &displayName,
                                                         const QString &bundleName,
                                                         const QString &processName)
{
    // For example, the bundle identifier "org.example.tool" gives "tool", which matches nothing.
    // The display name "Quillon" then gives quillon, and the process name is never read.
    for (const QString &name : {bundleIdentifier, displayName, bundleName}) {
        if (name.isEmpty())
            continue;
        if (auto identity = resolve(name))
            return identity;
    }
    // The process name is resolved whatever it holds, and its result stands even when it is
    // nullopt.
    return resolve(processName);
}

std::optional<TaviAppIdentity> TaviAppIdentity::current()
{
    // On Linux the desktop file name plays the bundle identifier ("com.brimstead.quillon").
    return identify(QGuiApplication::desktopFileName(), QGuiApplication::applicationDisplayName(),
                    QCoreApplication::applicationName(), processName());
}

QJsonValue TaviAppIdentity::toJson() const
{
    // The JSON form is the lower-case raw value, such as "juniperdesk". fromJson reads it back
    // through fromRaw, so aliases and other spellings do not decode.
    return QJsonValue(rawValue());
}

std::optional<TaviAppIdentity> TaviAppIdentity::fromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRaw(value.toString());
}
