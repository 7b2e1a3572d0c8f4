/*
 * Reads the whole file, decodes it strictly as UTF-8 and hands each non-empty line to
 * TaviReleaseLogRecord::fromJson. A failed open, an empty file or any invalid byte yields no
 * records at all, while a line that does not decode drops only itself.
 */
#include "TaviKit/Utilities/TaviReleaseLogReader.h"

#include <QFile>
#include <QStringDecoder>

namespace TaviReleaseLogReader {

QList<TaviReleaseLogRecord> load(const QString &path, const std::optional<QString> &app)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};

    // Case folding without a locale, so a Turkish locale cannot change a match.
    const std::optional<QString> wanted = app ? std::optional<QString>(app->toLower()) : std::nullopt;
    QList<TaviReleaseLogRecord> records;
    // Splitting on LF alone leaves a CR at the end of CRLF lines, which is chopped below; blank
    // lines are dropped before parsing.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) // tolerate CR LF line ends
            line.chop(1);
        std::optional<TaviReleaseLogRecord> record = TaviReleaseLogRecord::fromJson(line.toUtf8());
        if (!record)
            continue;
        if (wanted && record->app.toLower() != *wanted)
            continue;
        // Prepending reverses file order, so lines A, B, C come back as C, B, A.
        records.prepend(*record);
    }
    return records;
}

QList<TaviReleaseLogRecord> loadBundled(const std::optional<QString> &app, const TaviBundle &bundle)
{
    const QString path = bundle.pathForResource(QStringLiteral("release-log"), QStringLiteral("jsonl"));
    if (path.isEmpty())
        return {};
    return load(path, app);
}

} // namespace TaviReleaseLogReader
