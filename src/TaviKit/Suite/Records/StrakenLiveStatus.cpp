/*
 * Implements the process killer's live status: freshness through TaviSuiteFreshness, and a JSON
 * round trip that writes every field and reads them back into a default-constructed instance.
 * activeFocusProfileName is the one field read with an optional reader, so the record can carry no
 * profile. Any failed read makes fromJson return nullopt.
 */
#include "TaviKit/Suite/Records/StrakenLiveStatus.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"
#include "TaviKit/Suite/Records/TaviSuiteFreshness.h"

bool StrakenLiveStatus::isFresh(const QDateTime &now, double maxAgeSeconds) const
{
    return TaviSuiteFreshness::isFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<QByteArray> StrakenLiveStatus::toJson() const
{
    TaviJsonObjectWriter w;
    w.date("timestamp", timestamp)
        .integer("senderPID", senderPID)
        .integer("totalProcessCount", totalProcessCount)
        .integer("unresponsiveCount", unresponsiveCount)
        .integer("problematicCount", problematicCount)
        .strings("unresponsiveAppNames", unresponsiveAppNames)
        .integer("memoryLeakCount", memoryLeakCount)
        .integers("autoFrozenPIDs", autoFrozenPIDs)
        .string("activeFocusProfileName", activeFocusProfileName)
        .integer("reclaimedFocusBytes", reclaimedFocusBytes)
        .integer("listeningPortCount", listeningPortCount);
    return w.finish();
}

std::optional<StrakenLiveStatus> StrakenLiveStatus::fromJson(const QByteArray &bytes)
{
    const auto object = TaviJsonObjectReader::parseObject(bytes);
    if (!object)
        return std::nullopt;
    TaviJsonObjectReader r(*object);
    // Starts from the header's zero defaults; each field below is overwritten from its key.
    StrakenLiveStatus s;
    s.timestamp = r.date("timestamp");
    s.senderPID = r.int32("senderPID");
    s.totalProcessCount = r.int64("totalProcessCount");
    s.unresponsiveCount = r.int64("unresponsiveCount");
    s.problematicCount = r.int64("problematicCount");
    s.unresponsiveAppNames = r.strings("unresponsiveAppNames");
    s.memoryLeakCount = r.int64("memoryLeakCount");
    // Read as 32-bit values to match QList<qint32>.
    s.autoFrozenPIDs = r.int32s("autoFrozenPIDs");
    // Read with optionalString, so the field can come back empty instead of as a string.
    s.activeFocusProfileName = r.optionalString("activeFocusProfileName");
    s.reclaimedFocusBytes = r.int64("reclaimedFocusBytes");
    s.listeningPortCount = r.int64("listeningPortCount");
    // One check after all reads; a failure on any key rejects the record.
    if (!r.ok())
        return std::nullopt;
    return s;
}
