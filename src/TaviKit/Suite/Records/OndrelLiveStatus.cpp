/*
 * Builds, encodes and decodes the music player's live status record. The constructor runs times
 * through nonNegative and caps volume at 1, but fromJson passes zeros and then assigns the stored
 * numbers directly, so a decoded record keeps its values unclamped. progress() therefore clamps
 * its own result. isFresh hands timestamp and senderPID to TaviSuiteFreshness.
 */
#include "TaviKit/Suite/Records/OndrelLiveStatus.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

#include <algorithm>

namespace {
// NaN fails the v >= 0 test, so NaN and negatives both return 0.0; e.g. -3 gives 0 and 2.5 stays
// 2.5.
double nonNegative(double v)
{
    return v >= 0 ? v : 0.0;
}
} // namespace

// volume goes through nonNegative and then std::min with 1.0, so -0.2 becomes 0 and 1.4 becomes 1.
OndrelLiveStatus::OndrelLiveStatus(const QDateTime &timestamp_, qint32 senderPID_, const QString &title_,
                                   const QString &artist_, const QString &album_, const QString &qualityBadge_,
                                   bool isPlaying_, double elapsedSeconds_, double durationSeconds_, double volume_)
    : timestamp(timestamp_), senderPID(senderPID_), title(title_), artist(artist_), album(album_),
      qualityBadge(qualityBadge_), isPlaying(isPlaying_), elapsedSeconds(nonNegative(elapsedSeconds_)),
      durationSeconds(nonNegative(durationSeconds_)), volume(std::min(nonNegative(volume_), 1.0))
{
}

bool OndrelLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

double OndrelLiveStatus::progress() const
{
    // Negated so that a NaN duration also returns 0 and the division below never runs on zero or
    // NaN.
    if (!(durationSeconds > 0))
        return 0;
    const double p = elapsedSeconds / durationSeconds;
    // Decoded values skip the constructor's clamping, so p can be NaN, negative or above 1; e.g.
    // elapsed 90 over duration 60 gives 1.5, returned as 1; NaN or negative p returns 0.
    return !(p >= 0) ? 0.0 : std::min(p, 1.0);
}

std::optional<QByteArray> OndrelLiveStatus::toJson() const
{
    TaviJsonObjectWriter w;
    w.date("timestamp", timestamp)
        .integer("senderPID", senderPID)
        .string("title", title)
        .string("artist", artist)
        .string("album", album)
        .string("qualityBadge", qualityBadge)
        .boolean("isPlaying", isPlaying)
        .number("elapsedSeconds", elapsedSeconds)
        .number("durationSeconds", durationSeconds)
        .number("volume", volume);
    return w.finish();
}

std::optional<OndrelLiveStatus> OndrelLiveStatus::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    // The three numbers are passed as 0 and overwritten below, so decoded times and volume keep
    // their stored values.
    OndrelLiveStatus s(r.date("timestamp"), r.int32("senderPID"), r.string("title"), r.string("artist"),
                       r.string("album"), r.string("qualityBadge"), r.boolean("isPlaying"), 0, 0, 0);
    s.elapsedSeconds = r.number("elapsedSeconds");
    s.durationSeconds = r.number("durationSeconds");
    s.volume = r.number("volume");
    // Every key is read before this single check, so a failure on any one of them rejects the
    // whole record.
    if (!r.ok())
        return std::nullopt;
    return s;
}
