#include "TaviLanguage.h"

#include "TaviUserDefaults.h"

#include <QHash>
#include <QJsonValue>

namespace {
struct Row {
    const char *code;
};
constexpr Row kRows[TaviLanguage::count] = {
    {"ar"}, {"az"}, {"bg"}, {"ca"}, {"cs"}, {"da"}, {"de"}, {"el"}, {"en"}, {"es"},
    {"fa"}, {"fi"}, {"fr"}, {"he"}, {"hi"}, {"hr"}, {"hu"}, {"id"}, {"it"}, {"ja"},
    {"ko"}, {"ms"}, {"nb"}, {"nl"}, {"pl"}, {"pt-BR"}, {"pt-PT"}, {"ro"}, {"ru"}, {"sk"},
    {"sv"}, {"th"}, {"tr"}, {"uk"}, {"vi"}, {"zh-Hans"}, {"zh-Hant"},
};
} // namespace

const QString TaviLanguage::defaultsKey = QStringLiteral("com.brimstead.preferredLanguage");
const QString TaviLanguage::systemPreferenceCode = QStringLiteral("system");
const QString TaviLanguageNotifier::notificationName = QStringLiteral("com.brimstead.languageDidChange");

QString TaviLanguage::rawValue() const
{
    return QString::fromLatin1(kRows[m_value].code);
}

std::optional<TaviLanguage> TaviLanguage::fromRaw(const QString &code)
{
    for (int i = 0; i < count; ++i) {
        if (code == QLatin1String(kRows[i].code))
            return TaviLanguage(static_cast<Value>(i));
    }
    return std::nullopt;
}

QList<TaviLanguage> TaviLanguage::allCases()
{
    QList<TaviLanguage> all;
    for (int i = 0; i < count; ++i)
        all.append(TaviLanguage(static_cast<Value>(i)));
    return all;
}

QString TaviLanguage::storedPreferenceCode()
{
    const QString stored = TaviUserDefaults::string(defaultsKey).trimmed();
    return stored.isEmpty() ? systemPreferenceCode : stored;
}

TaviLanguage TaviLanguage::current()
{
    // Minimal resolution; the full tag matching lives with the language rules.
    if (auto exact = fromRaw(storedPreferenceCode()))
        return *exact;
    return en;
}

size_t qHash(TaviLanguage language, size_t seed) noexcept
{
    return qHash(language.rawValue(), seed);
}

TaviLanguageNotifier *TaviLanguageNotifier::instance()
{
    static TaviLanguageNotifier notifier;
    return &notifier;
}
