/*
 * Encodes and decodes one live activity tile that a suite app shows for itself. Tone maps to and
 * from a fixed string table. The constructor uses the app's own symbol when none is given and
 * clamps progress into 0...1. fromJson reads every key, rejects the tile if a read fails or the
 * app or tone string is unknown, and keeps progress exactly as stored.
 */
#include "TaviKit/Suite/TaviLiveActivityTile.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

#include <cmath>

namespace {
// The index order must match Tone's enumerator values: toneToRaw indexes by the cast enum and
// toneFromRaw casts the index back.
constexpr const char *kToneRaw[] = {"neutral", "active", "success", "warning", "danger"};
}

QString TaviLiveActivityTile::toneToRaw(Tone tone)
{
    return QString::fromLatin1(kToneRaw[static_cast<int>(tone)]);
}

std::optional<TaviLiveActivityTile::Tone> TaviLiveActivityTile::toneFromRaw(const QString &raw)
{
    // Walks the five table entries; a string outside them returns nullopt, which makes fromJson
    // reject the tile.
    for (int i = 0; i < 5; ++i)
        if (raw == QLatin1String(kToneRaw[i]))
            return static_cast<Tone>(i);
    return std::nullopt;
}

// A missing symbolName takes app_.symbolName(); symbolName on the tile itself is always set.
TaviLiveActivityTile::TaviLiveActivityTile(TaviSuiteApp app_, const QDateTime &timestamp_, qint32 senderPID_,
                                           const QString &titleEN_, const QString &titleTR_,
                                           const QString &primaryMetric_,
                                           const std::optional<QString> &secondaryMetric_,
                                           std::optional<double> progress_, const std::optional<QString> &symbolName_,
                                           Tone tone_, qint64 priority_)
    : app(app_), timestamp(timestamp_), senderPID(senderPID_), titleEN(titleEN_), titleTR(titleTR_),
      primaryMetric(primaryMetric_), secondaryMetric(secondaryMetric_), progress(progress_),
      symbolName(symbolName_.value_or(app_.symbolName())), tone(tone_), priority(priority_)
{
    if (progress) {
        // NaN fails >= 0 and becomes 0; e.g. -0.5 gives 0, 1.2 gives 1, and 0.7 stays 0.7; an
        // absent progress stays absent.
        if (!(*progress >= 0))
            progress = 0.0;
        else if (*progress > 1)
            progress = 1.0;
    }
}

bool TaviLiveActivityTile::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> TaviLiveActivityTile::toJson() const
{
    TaviJsonObjectWriter w;
    w.string("app", app.rawValue())
        .date("timestamp", timestamp)
        .integer("senderPID", senderPID)
        .string("titleEN", titleEN)
        .string("titleTR", titleTR)
        .string("primaryMetric", primaryMetric)
        .string("secondaryMetric", secondaryMetric)
        .number("progress", progress)
        .string("symbolName", symbolName)
        .string("tone", toneToRaw(tone))
        .integer("priority", priority);
    return w.finish();
}

std::optional<TaviLiveActivityTile> TaviLiveActivityTile::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    // Parses the bytes into an object and hands it to the object overload; unparseable bytes give
    // nullopt.
    return object ? fromJson(*object) : std::nullopt;
}

std::optional<TaviLiveActivityTile> TaviLiveActivityTile::fromJson(const QJsonObject &object)
{
    TaviJsonObjectReader r(object);
    const auto app = TaviSuiteApp::fromRaw(r.string("app"));
    const QDateTime timestamp = r.date("timestamp");
    const qint32 pid = r.int32("senderPID");
    const QString titleEN = r.string("titleEN");
    const QString titleTR = r.string("titleTR");
    const QString primary = r.string("primaryMetric");
    const auto secondary = r.optionalString("secondaryMetric");
    const auto progress = r.optionalNumber("progress");
    const QString symbol = r.string("symbolName");
    const auto tone = toneFromRaw(r.string("tone"));
    const qint64 priority = r.int64("priority");
    // All keys are read before this check, and an unknown app or tone string fails here just like
    // a bad read.
    if (!r.ok() || !app || !tone)
        return std::nullopt;
    // Progress is passed as nullopt so the constructor does not clamp it, then the stored value is
    // assigned; the decoded symbol is always passed, so the app's symbol default is not used here.
    TaviLiveActivityTile tile(*app, timestamp, pid, titleEN, titleTR, primary, secondary, std::nullopt, symbol,
                              *tone, priority);
    tile.progress = progress; // as stored
    return tile;
}
