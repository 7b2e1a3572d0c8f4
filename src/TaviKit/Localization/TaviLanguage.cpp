/*
 * Implements TaviLanguage over the fixed kRows table, whose row index is the language's Value.
 * Names, codes, direction and fallback come from that table, and free-form BCP 47 or POSIX tags
 * are matched to a row. The user's choice lives in TaviUserDefaults under defaultsKey, where
 * "system" means resolving from the environment; current() re-reads it on every call. setCurrent
 * and setFollowSystem write it, preload strings through TaviLocalizationStore and emit
 * languageDidChange through the single notifier. applyFollowSystem lets its body call setCurrent
 * without storing.
 */
#include "TaviKit/Localization/TaviLanguage.h"

#include "TaviKit/Localization/TaviLocalizationStore.h"
#include "TaviKit/Platform/TaviUserDefaults.h"

#include <QHash>
#include <QJsonValue>
#include <QtGlobal>

#include <algorithm>
#include <mutex>

namespace {

struct Row {
    const char *code;
    const char *nativeName;  // UTF-8
    const char *englishName;
    const char *shortCode;
    bool rtl;
    // Only pt-PT (to pt-BR) and zh-Hant (to zh-Hans) name a parent; every other row has none.
    int fallbackParent; // index into kRows, or -1
};

// Row order must follow the Value enumerators: lookups index kRows with m_value, and fromRaw and
// match cast indices back to Value.
constexpr Row kRows[TaviLanguage::count] = {
    {"ar", "العربية", "Arabic", "AR", true, -1},
    {"az", "Azərbaycanca", "Azerbaijani", "AZ", false, -1},
    {"bg", "Български", "Bulgarian", "BG", false, -1},
    {"ca", "Català", "Catalan", "CA", false, -1},
    {"cs", "Čeština", "Czech", "CS", false, -1},
    {"da", "Dansk", "Danish", "DA", false, -1},
    {"de", "Deutsch", "German", "DE", false, -1},
    {"el", "Ελληνικά", "Greek", "EL", false, -1},
    {"en", "English", "English", "EN", false, -1},
    {"es", "Español", "Spanish", "ES", false, -1},
    {"fa", "فارسی", "Persian", "FA", true, -1},
    {"fi", "Suomi", "Finnish", "FI", false, -1},
    {"fr", "Français", "French", "FR", false, -1},
    {"he", "עברית", "Hebrew", "HE", true, -1},
    {"hi", "हिन्दी", "Hindi", "HI", false, -1},
    {"hr", "Hrvatski", "Croatian", "HR", false, -1},
    {"hu", "Magyar", "Hungarian", "HU", false, -1},
    {"id", "Bahasa Indonesia", "Indonesian", "ID", false, -1},
    {"it", "Italiano", "Italian", "IT", false, -1},
    {"ja", "日本語", "Japanese", "JA", false, -1},
    {"ko", "한국어", "Korean", "KO", false, -1},
    {"ms", "Bahasa Melayu", "Malay", "MS", false, -1},
    {"nb", "Norsk Bokmål", "Norwegian Bokmål", "NB", false, -1},
    {"nl", "Nederlands", "Dutch", "NL", false, -1},
    {"pl", "Polski", "Polish", "PL", false, -1},
    {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)", "PT", false, -1},
    {"pt-PT", "Português (Portugal)", "Portuguese (Portugal)", "PT-PT", false, TaviLanguage::ptBR},
    {"ro", "Română", "Romanian", "RO", false, -1},
    {"ru", "Русский", "Russian", "RU", false, -1},
    {"sk", "Slovenčina", "Slovak", "SK", false, -1},
    {"sv", "Svenska", "Swedish", "SV", false, -1},
    {"th", "ไทย", "Thai", "TH", false, -1},
    {"tr", "Türkçe", "Turkish", "TR", false, -1},
    {"uk", "Українська", "Ukrainian", "UK", false, -1},
    {"vi", "Tiếng Việt", "Vietnamese", "VI", false, -1},
    {"zh-Hans", "简体中文", "Chinese (Simplified)", "ZH", false, -1},
    {"zh-Hant", "繁體中文", "Chinese (Traditional)", "ZH-TW", false, TaviLanguage::zhHans},
};

// Suppresses the preference write of setCurrent() while the body of
// applyFollowSystem() runs; calls may nest.
struct PersistenceGuard {
    // suppressDepth counts the applyFollowSystem bodies now running; the mutex guards only this
    // counter.
    std::mutex lock;
    int suppressDepth = 0;

    static PersistenceGuard &shared()
    {
        static PersistenceGuard guard;
        return guard;
    }
};

// Language tags are ASCII; a locale-free lower-casing keeps "I" from turning
// into a dotless i under a Turkish locale.
QString lowerAscii(const QString &text)
{
    QString out = text;
    // Only A to Z change: "PT-BR" becomes "pt-br", and other characters stay as they are.
    for (QChar &c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(char16_t(c.unicode() + ('a' - 'A')));
    }
    return out;
}

// Turns a POSIX locale value ("de_DE.UTF-8@euro") into a language tag.
QString tagFromPosixLocale(QString value)
{
    // Example: "de_DE.UTF-8@euro" loses "@euro", then ".UTF-8", leaving "de_DE". "C" and "POSIX"
    // give an empty tag, so they name no language.
    value = value.trimmed();
    const qsizetype at = value.indexOf(QLatin1Char('@'));
    if (at >= 0)
        value.truncate(at);
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        value.truncate(dot);
    if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
        return {};
    return value;
}

} // namespace

const QString TaviLanguage::defaultsKey = QStringLiteral("com.brimstead.preferredLanguage");
const QString TaviLanguage::systemPreferenceCode = QStringLiteral("system");
const QString TaviLanguageNotifier::notificationName = QStringLiteral("com.brimstead.languageDidChange");

QString TaviLanguage::rawValue() const
{
    return QString::fromLatin1(kRows[m_value].code);
}

QString TaviLanguage::nativeName() const
{
    return QString::fromUtf8(kRows[m_value].nativeName);
}

QString TaviLanguage::englishName() const
{
    return QString::fromUtf8(kRows[m_value].englishName);
}

QString TaviLanguage::displayName() const
{
    const QString native = nativeName();
    const QString english = englishName();
    // Example: German shows "Deutsch (German)", while English shows just "English" because both
    // names agree.
    if (native.compare(english, Qt::CaseInsensitive) == 0)
        return native;
    return native + QStringLiteral(" (") + english + QLatin1Char(')');
}

QString TaviLanguage::shortCode() const
{
    return QString::fromLatin1(kRows[m_value].shortCode);
}

bool TaviLanguage::isRTL() const
{
    return kRows[m_value].rtl;
}

std::optional<TaviLanguage> TaviLanguage::fallbackParent() const
{
    const int parent = kRows[m_value].fallbackParent;
    if (parent < 0)
        return std::nullopt;
    // Valid because the parent is stored as a row index, which equals its Value.
    return TaviLanguage(static_cast<Value>(parent));
}

QLocale TaviLanguage::locale() const
{
    return QLocale(rawValue());
}

std::optional<TaviLanguage> TaviLanguage::fromRaw(const QString &code)
{
    for (int i = 0; i < count; ++i) {
        // Exact and case-sensitive, so "pt-br" fails here; match still finds it.
        if (code == QLatin1String(kRows[i].code))
            return TaviLanguage(static_cast<Value>(i));
    }
    return std::nullopt;
}

QList<TaviLanguage> TaviLanguage::allCases()
{
    QList<TaviLanguage> all;
    all.reserve(count);
    for (int i = 0; i < count; ++i)
        all.append(TaviLanguage(static_cast<Value>(i)));
    return all;
}

QList<TaviLanguage> TaviLanguage::sortedCases()
{
    QList<TaviLanguage> sorted = allCases();
    // Sorted case-insensitively by English name; stable_sort keeps table order for equal names.
    std::stable_sort(sorted.begin(), sorted.end(), [](TaviLanguage a, TaviLanguage b) {
        return a.englishName().compare(b.englishName(), Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

std::optional<TaviLanguage> TaviLanguage::match(const QString &tag)
{
    QString normalised = tag.trimmed();
    // Underscores become hyphens so POSIX-style tags compare like BCP 47 ones: "pt_PT" becomes
    // "pt-PT".
    normalised.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (normalised.isEmpty())
        return std::nullopt;

    const QString t = lowerAscii(normalised);
    // A whole-tag match comes first, ignoring case, so "ZH-HANT" or "pt-pt" pick their own rows
    // before the family rules below.
    for (int i = 0; i < count; ++i) {
        if (t == lowerAscii(QString::fromLatin1(kRows[i].code)))
            return TaviLanguage(static_cast<Value>(i));
    }

    auto isOrStartsWith = [&t](const char *prefix) {
        const QLatin1String p(prefix);
        // The prefix must be a whole subtag: "pt" matches "pt-AO" but not "ptx".
        return t == p || t.startsWith(p + QLatin1Char('-'));
    };

    if (isOrStartsWith("zh")) {
        // Any of these markers anywhere in the tag picks Traditional Chinese: "zh-TW" and
        // "zh-Hant-HK" give zhHant. Bare "zh" and "zh-CN" fall back to zhHans.
        for (const char *marker : {"hant", "-tw", "-hk", "-mo"}) {
            if (t.contains(QLatin1String(marker)))
                return TaviLanguage(zhHant);
        }
        return TaviLanguage(zhHans);
    }
    if (isOrStartsWith("pt"))
        return TaviLanguage(t.startsWith(QLatin1String("pt-pt")) ? ptPT : ptBR);
    // Both Norwegian written forms and the generic "no" map to the single Bokmål row.
    if (isOrStartsWith("no") || isOrStartsWith("nb") || isOrStartsWith("nn"))
        return TaviLanguage(nb);

    QString primary = t;
    // Falls back to the primary subtag, so "fr-CA" matches "fr". "iw" and "in" are the older codes
    // for Hebrew and Indonesian.
    const QStringList pieces = t.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        primary = pieces.first();
    if (primary == QLatin1String("iw"))
        return TaviLanguage(he);
    if (primary == QLatin1String("in"))
        return TaviLanguage(id);
    for (int i = 0; i < count; ++i) {
        if (primary == lowerAscii(QString::fromLatin1(kRows[i].code)))
            return TaviLanguage(static_cast<Value>(i));
    }
    // No row and no rule matched, for example "xx-YY".
    return std::nullopt;
}

TaviLanguage TaviLanguage::resolve(const QStringList &tags)
{
    // The first tag in priority order that matches wins; an empty or unmatched list gives English.
    for (const QString &tag : tags) {
        if (auto language = match(tag))
            return *language;
    }
    return en;
}

QStringList TaviLanguage::systemPreferredLanguages()
{
    QStringList tags;
    auto add = [&tags](const QString &tag) {
        // Skips empty tags and keeps only the first copy of a repeated one, so earlier priority is
        // kept.
        if (!tag.isEmpty() && !tags.contains(tag))
            tags.append(tag);
    };
    // LANGUAGE is a colon-separated priority list (GNU gettext), honoured only
    // when a locale is set at all, as gettext does.
    const QString lcAll = qEnvironmentVariable("LC_ALL");
    const QString lcMessages = qEnvironmentVariable("LC_MESSAGES");
    const QString lang = qEnvironmentVariable("LANG");
    // LC_ALL overrides LC_MESSAGES, which overrides LANG, when deciding whether a locale is set.
    const QString effective = !lcAll.isEmpty() ? lcAll : (!lcMessages.isEmpty() ? lcMessages : lang);
    // Example: LANG=C with LANGUAGE=fr ignores LANGUAGE, the C locale adds nothing, and resolve
    // falls back to English.
    if (!tagFromPosixLocale(effective).isEmpty()) {
        const QStringList priority = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString &entry : priority)
            add(tagFromPosixLocale(entry));
    }
    // The locale variables follow the LANGUAGE entries, so they rank below them.
    add(tagFromPosixLocale(lcAll));
    add(tagFromPosixLocale(lcMessages));
    add(tagFromPosixLocale(lang));
    return tags;
}

TaviLanguage TaviLanguage::systemResolved()
{
    return resolve(systemPreferredLanguages());
}

QString TaviLanguage::storedPreferenceCode()
{
    const QString stored = TaviUserDefaults::string(defaultsKey).trimmed();
    // A missing or blank preference counts as following the system.
    return stored.isEmpty() ? systemPreferenceCode : stored;
}

bool TaviLanguage::isFollowingSystem()
{
    return storedPreferenceCode().compare(systemPreferenceCode, Qt::CaseInsensitive) == 0;
}

TaviLanguage TaviLanguage::current()
{
    const QString stored = storedPreferenceCode();
    // The environment and the preference are read again on each call; nothing is cached.
    if (stored.compare(systemPreferenceCode, Qt::CaseInsensitive) == 0)
        return systemResolved();
    // An unrecognised stored value is left in place and resolved as the system.
    if (auto language = match(stored))
        return *language;
    return systemResolved();
}

void TaviLanguage::setCurrent(TaviLanguage language)
{
    // Reads the depth under the lock, then releases it before writing. Inside an applyFollowSystem
    // body the write is skipped, but preloading and the signal still happen.
    int depth = 0;
    {
        PersistenceGuard &guard = PersistenceGuard::shared();
        std::lock_guard<std::mutex> locked(guard.lock);
        depth = guard.suppressDepth;
    }
    if (depth < 1)
        TaviUserDefaults::setValue(defaultsKey, language.rawValue());
    TaviLocalizationStore::shared().preloadIfNeeded(language);
    Q_EMIT TaviLanguageNotifier::instance()->languageDidChange(language);
}

void TaviLanguage::setFollowSystem()
{
    // Stores "system" rather than the resolved code, so later current() calls keep following the
    // environment.
    TaviUserDefaults::setValue(defaultsKey, systemPreferenceCode);
    const TaviLanguage resolved = systemResolved();
    TaviLocalizationStore::shared().preloadIfNeeded(resolved);
    Q_EMIT TaviLanguageNotifier::instance()->languageDidChange(resolved);
}

void TaviLanguage::applyFollowSystem(const std::function<void()> &body)
{
    // setFollowSystem runs before the depth is raised, so its own write of "system" is stored.
    setFollowSystem();
    PersistenceGuard &guard = PersistenceGuard::shared();
    {
        std::lock_guard<std::mutex> locked(guard.lock);
        ++guard.suppressDepth;
    }
    struct Release {
        PersistenceGuard &guard;
        ~Release()
        {
            std::lock_guard<std::mutex> locked(guard.lock);
            // The destructor lowers the depth even when body throws; the max keeps it from going
            // below zero.
            guard.suppressDepth = std::max(0, guard.suppressDepth - 1);
        }
    } release{guard};
    // An empty body makes this a plain setFollowSystem.
    if (body)
        body();
}

TaviLanguage TaviLanguage::fromJson(const QJsonValue &value)
{
    // A non-string value reads as empty and resolves like "system". Otherwise an exact code is
    // tried, then tag matching, then the system language.
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    if (text.isEmpty() || text.compare(systemPreferenceCode, Qt::CaseInsensitive) == 0)
        return systemResolved();
    if (auto exact = fromRaw(text))
        return *exact;
    if (auto matched = match(text))
        return *matched;
    return systemResolved();
}

QJsonValue TaviLanguage::toJson() const
{
    return QJsonValue(rawValue());
}

size_t qHash(TaviLanguage language, size_t seed) noexcept
{
    // Hashes the code, so equal languages always hash alike.
    return qHash(language.rawValue(), seed);
}

TaviLanguageNotifier *TaviLanguageNotifier::instance()
{
    // Created on first use; every caller shares this one notifier.
    static TaviLanguageNotifier notifier;
    return &notifier;
}

TaviLanguage TaviLanguageSelection::resolvedLanguage() const
{
    // A System selection resolves from the environment on every call.
    return m_kind == Explicit ? m_language : TaviLanguage::systemResolved();
}

TaviLanguageSelection TaviLanguageSelection::current()
{
    // An unrecognised stored value is not "system", so it gives an Explicit selection holding the
    // system-resolved language.
    if (TaviLanguage::isFollowingSystem())
        return system();
    return explicitLanguage(TaviLanguage::current());
}

bool TaviLanguageSelection::operator==(const TaviLanguageSelection &other) const
{
    if (m_kind != other.m_kind)
        return false;
    // Two System selections are equal whatever language each holds.
    return m_kind == System || m_language == other.m_language;
}

size_t qHash(const TaviLanguageSelection &selection, size_t seed) noexcept
{
    // The kind is hashed first, and the language only for Explicit, in line with operator==.
    seed = qHash(selection.kind() == TaviLanguageSelection::System ? 0 : 1, seed);
    if (selection.kind() == TaviLanguageSelection::Explicit)
        seed = qHash(selection.language().rawValue(), seed);
    return seed;
}
