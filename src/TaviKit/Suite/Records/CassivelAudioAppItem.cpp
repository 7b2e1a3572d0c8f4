/*
 * Builds, encodes and decodes one mixer channel record.
 */
#include "TaviKit/Suite/Records/CassivelAudioAppItem.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

#include <algorithm>

// Volume: NaN or negative gives 0, and 3.5 gives 2. rmsLevel has no upper bound.
CassivelAudioAppItem::CassivelAudioAppItem(const QString &id_, const QString &bundleID_, const QString &appName_,
                                           bool isPlayingAudio_, bool isMuted_, double volume_, float rmsLevel_)
    : id(id_), bundleID(bundleID_), appName(appName_), isPlayingAudio(isPlayingAudio_), isMuted(isMuted_),
      volume(!(volume_ >= 0) ? 0.0 : std::min(volume_, 2.0)), rmsLevel(!(rmsLevel_ >= 0) ? 0.0f : rmsLevel_)
{
}

std::optional<QByteArray> CassivelAudioAppItem::toJson() const
{
    TaviJsonObjectWriter w;
    w.string("id", id)
        .string("bundleID", bundleID)
        .string("appName", appName)
        .boolean("isPlayingAudio", isPlayingAudio)
        .boolean("isMuted", isMuted)
        .number("volume", volume)
        .number("rmsLevel", double(rmsLevel));
    return w.finish();
}

std::optional<CassivelAudioAppItem> CassivelAudioAppItem::fromJson(const QJsonObject &object)
{
    TaviJsonObjectReader r(object);
    // Volume and level are assigned after construction, so decoded values skip the clamps. Any
    // missing or mistyped field fails the whole read through r.ok().
    CassivelAudioAppItem item(r.string("id"), r.string("bundleID"), r.string("appName"), r.boolean("isPlayingAudio"),
                              r.boolean("isMuted"), 0, 0);
    item.volume = r.number("volume");
    item.rmsLevel = float(r.number("rmsLevel"));
    if (!r.ok())
        return std::nullopt;
    return item;
}
