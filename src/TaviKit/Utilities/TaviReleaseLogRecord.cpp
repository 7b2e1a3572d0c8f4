/*
 * Decodes and encodes one release-log record. fromJson parses a line into an object,
 * fromJsonObject reads each key through TaviJsonObjectReader and keeps the struct's default when a
 * key is absent, and toJsonObject writes every field back. The localized getters search the i18n
 * maps through pick, trying the requested language, then a related one for two languages, then
 * English, and return the untranslated field when all three fail.
 */
#include "TaviKit/Utilities/TaviReleaseLogRecord.h"

#include "TaviKit/Localization/TaviGraphemes.h"
#include "TaviKit/Utilities/TaviJsonObjectReader.h"

#include <QJsonArray>

namespace {

// The languages whose missing entry is taken from a related one.
std::optional<QString> fallbackCode(TaviLanguage language)
{
    // Only ptPT and zhHant borrow from their fallbackParent; every other language goes straight to
    // English.
    if (language == TaviLanguage::ptPT || language == TaviLanguage::zhHant)
        return language.fallbackParent()->rawValue();
    return std::nullopt;
}

// Tries the language's own code, then the fallback code, then "en", skipping an empty fallback
// code and any entry that is present but empty. For zhHant with an empty entry under its own code
// and none under its parent's, the "en" entry is picked.
template <typename T>
std::optional<T> pick(const QMap<QString, T> &entries, TaviLanguage language)
{
    const QStringList codes = {language.rawValue(), fallbackCode(language).value_or(QString()), QStringLiteral("en")};
    for (const QString &code : codes) {
        if (code.isEmpty())
            continue;
        const auto it = entries.constFind(code);
        if (it != entries.constEnd() && !it->isEmpty())
            return *it;
    }
    return std::nullopt;
}

// All or nothing: one non-string element invalidates the whole list, which fromJsonObject turns
// into a rejected record.
std::optional<QStringList> stringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList lines;
    for (const QJsonValue &line : value.toArray()) {
        if (!line.isString())
            return std::nullopt;
        lines.append(line.toString());
    }
    return lines;
}

} // namespace

// For example, timestamp T, app "a", toVersion "1.2.3" and toBuild 104 give "T-a-1.2.3-104".
// Fields may themselves contain '-'.
QString TaviReleaseLogRecord::id() const
{
    return timestamp + QLatin1Char('-') + app + QLatin1Char('-') + toVersion + QLatin1Char('-')
        + QString::number(toBuild);
}

QString TaviReleaseLogRecord::shortDate() const
{
    return TaviGraphemes::left(timestamp, 10);
}

QString TaviReleaseLogRecord::localizedSummary(TaviLanguage language) const
{
    return pick(summaryI18n, language).value_or(summary);
}

QStringList TaviReleaseLogRecord::localizedDetails(TaviLanguage language) const
{
    return pick(detailsI18n, language).value_or(details);
}

std::optional<TaviReleaseLogRecord> TaviReleaseLogRecord::fromJson(const QByteArray &line)
{
    const std::optional<QJsonObject> object = TaviJsonObjectReader::parseObject(line);
    if (!object)
        return std::nullopt;
    return fromJsonObject(*object);
}

std::optional<TaviReleaseLogRecord> TaviReleaseLogRecord::fromJsonObject(const QJsonObject &object)
{
    TaviJsonObjectReader reader(object);
    TaviReleaseLogRecord record;
    // A key the reader does not return as a string leaves the default in place; whether that fails
    // the record is decided by reader.ok() at the end.
    auto text = [&reader](const char *key, QString &field) {
        if (std::optional<QString> value = reader.optionalString(key))
            field = *value;
    };
    text("timestamp", record.timestamp);
    text("app", record.app);
    text("fromVersion", record.fromVersion);
    text("toVersion", record.toVersion);
    // Missing build numbers keep the defaults 0 and 100.
    record.fromBuild = reader.optionalInt64("fromBuild").value_or(record.fromBuild);
    record.toBuild = reader.optionalInt64("toBuild").value_or(record.toBuild);
    text("bumpKind", record.bumpKind);
    text("section", record.section);
    text("summary", record.summary);
    if (reader.has("details"))
        record.details = reader.strings("details");
    // The i18n maps are checked here rather than by the reader: a single non-string value rejects
    // the whole record at once.
    if (std::optional<QJsonObject> summaries = reader.optionalObject("summary_i18n")) {
        for (auto it = summaries->constBegin(); it != summaries->constEnd(); ++it) {
            if (!it.value().isString())
                return std::nullopt;
            record.summaryI18n.insert(it.key(), it.value().toString());
        }
    }
    if (std::optional<QJsonObject> details = reader.optionalObject("details_i18n")) {
        for (auto it = details->constBegin(); it != details->constEnd(); ++it) {
            std::optional<QStringList> lines = stringList(it.value());
            if (!lines)
                return std::nullopt;
            record.detailsI18n.insert(it.key(), *lines);
        }
    }
    text("gitCommit", record.gitCommit);
    if (!reader.ok())
        return std::nullopt;
    return record;
}

// An empty map is written as {} and an empty list as [], so no key is ever left out.
QJsonObject TaviReleaseLogRecord::toJsonObject() const
{
    QJsonObject summaries;
    for (auto it = summaryI18n.constBegin(); it != summaryI18n.constEnd(); ++it)
        summaries.insert(it.key(), it.value());
    QJsonObject detailLists;
    for (auto it = detailsI18n.constBegin(); it != detailsI18n.constEnd(); ++it)
        detailLists.insert(it.key(), QJsonArray::fromStringList(it.value()));
    return QJsonObject{
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("app"), app},
        {QStringLiteral("fromVersion"), fromVersion},
        {QStringLiteral("toVersion"), toVersion},
        {QStringLiteral("fromBuild"), fromBuild},
        {QStringLiteral("toBuild"), toBuild},
        {QStringLiteral("bumpKind"), bumpKind},
        {QStringLiteral("section"), section},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("details"), QJsonArray::fromStringList(details)},
        {QStringLiteral("summary_i18n"), summaries},
        {QStringLiteral("details_i18n"), detailLists},
        {QStringLiteral("gitCommit"), gitCommit},
    };
}
