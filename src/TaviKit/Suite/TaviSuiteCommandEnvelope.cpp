/*
 * Converts an envelope to and from the compact JSON object of a command file, using the project's
 * JSON object writer and reader.
 */
#include "TaviKit/Suite/TaviSuiteCommandEnvelope.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

std::optional<QByteArray> TaviSuiteCommandEnvelope::toJson() const
{
    // A null id makes the whole envelope unencodable, so enqueue refuses it.
    if (id.isNull())
        return std::nullopt;
    TaviJsonObjectWriter w;
    w.string("id", id.toString(QUuid::WithoutBraces).toUpper())
        .date("timestamp", timestamp)
        .string("sourceApp", sourceApp.rawValue())
        .string("targetApp", targetApp.rawValue())
        .string("kind", kind.rawValue())
        .integer("targetPID", targetPID ? std::optional<qint64>(*targetPID) : std::nullopt)
        .string("targetName", targetName)
        .string("payload", payload);
    return w.finish();
}

std::optional<TaviSuiteCommandEnvelope> TaviSuiteCommandEnvelope::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    // Every key is read before the single r.ok() check below, so an error on any key rejects the
    // envelope as a whole.
    const QString idText = r.string("id");
    const QDateTime timestamp = r.date("timestamp");
    const auto source = TaviSuiteApp::fromRaw(r.string("sourceApp"));
    const auto target = TaviSuiteApp::fromRaw(r.string("targetApp"));
    const auto kind = TaviSuiteCommandKind::fromRaw(r.string("kind"));
    const auto pid = r.optionalInt32("targetPID");
    const auto name = r.optionalString("targetName");
    const auto payload = r.optionalString("payload");
    // The canonical 36-character form only, in either letter case.
    const QUuid id = idText.size() == 36 ? QUuid::fromString(idText) : QUuid();
    if (!r.ok() || id.isNull() || !source || !target || !kind)
        return std::nullopt;
    return TaviSuiteCommandEnvelope{id, timestamp, *source, *target, *kind, pid, name, payload};
}
