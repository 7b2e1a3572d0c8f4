/*
 * Builds the mixer's live status, counts its channels, and converts it to and from JSON; channels
 * are encoded and decoded through CassivelAudioAppItem.
 */
#include "TaviKit/Suite/Records/CassivelLiveStatus.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

#include <algorithm>

// masterVolume: -0.2 gives 0 and 1.4 gives 1.
CassivelLiveStatus::CassivelLiveStatus(const QDateTime &timestamp_, qint32 senderPID_, double masterVolume_,
                                       const QString &outputDeviceName_, const QList<CassivelAudioAppItem> &channels_)
    : timestamp(timestamp_), senderPID(senderPID_),
      masterVolume(!(masterVolume_ >= 0) ? 0.0 : std::min(masterVolume_, 1.0)), outputDeviceName(outputDeviceName_),
      channels(channels_)
{
}

bool CassivelLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

// For example, channels {playing, unmuted}, {playing, muted} and {idle, muted} give 1 active and 2
// muted.
qint64 CassivelLiveStatus::activePlayingCount() const
{
    return std::count_if(channels.cbegin(), channels.cend(),
                         [](const CassivelAudioAppItem &c) { return c.isPlayingAudio && !c.isMuted; });
}

qint64 CassivelLiveStatus::mutedCount() const
{
    return std::count_if(channels.cbegin(), channels.cend(), [](const CassivelAudioAppItem &c) { return c.isMuted; });
}

std::optional<QByteArray> CassivelLiveStatus::toJson() const
{
    QList<QByteArray> items;
    for (const CassivelAudioAppItem &channel : channels) {
        const auto item = channel.toJson();
        // One channel that fails to encode drops the whole status.
        if (!item)
            return std::nullopt;
        items.append(*item);
    }
    TaviJsonObjectWriter w;
    w.date("timestamp", timestamp)
        .integer("senderPID", senderPID)
        .number("masterVolume", masterVolume)
        .string("outputDeviceName", outputDeviceName)
        .objects("channels", items);
    return w.finish();
}

std::optional<CassivelLiveStatus> CassivelLiveStatus::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    QList<CassivelAudioAppItem> channels;
    // A non-object entry or an invalid channel fails the whole read; channels already decoded are
    // discarded with it.
    for (const QJsonValue &value : r.array("channels")) {
        const auto item = value.isObject() ? CassivelAudioAppItem::fromJson(value.toObject()) : std::nullopt;
        if (!item) {
            r.fail();
            break;
        }
        channels.append(*item);
    }
    CassivelLiveStatus s(r.date("timestamp"), r.int32("senderPID"), 0, r.string("outputDeviceName"), channels);
    // Assigned after construction, so a decoded volume is not clamped.
    s.masterVolume = r.number("masterVolume");
    if (!r.ok())
        return std::nullopt;
    return s;
}
