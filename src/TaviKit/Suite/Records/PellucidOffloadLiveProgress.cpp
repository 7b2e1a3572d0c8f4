/*
 * Implements the progress of one offload run, carried inside the memory-offload status. The
 * constructor forces totalSteps to at least 1 and fractionCompleted into 0...1, while fromJson
 * passes placeholder values and then assigns the stored ones, so a decoded record can hold
 * totalSteps 0 or a fraction outside that range. fromJson takes an already parsed object because
 * its caller finds it nested in the parent JSON.
 */
#include "TaviKit/Suite/Records/PellucidOffloadLiveProgress.h"

#include "TaviKit/Utilities/TaviJsonObjectReader.h"
#include "TaviKit/Utilities/TaviJsonObjectWriter.h"

PellucidOffloadLiveProgress::PellucidOffloadLiveProgress(
    const QDateTime &timestamp_, bool isRunning_, bool isCompletedSummary_, qint64 stepIndex_, qint64 totalSteps_,
    double fractionCompleted_, const QString &phaseTitleEN_, const QString &phaseTitleTR_, const QString &detailEN_,
    const QString &detailTR_, qint64 allocatedBytes_, qint64 targetBytes_, const QStringList &frozenAppNames_,
    const QString &livePressure_)
    : timestamp(timestamp_), isRunning(isRunning_), isCompletedSummary(isCompletedSummary_), stepIndex(stepIndex_),
      totalSteps(totalSteps_ < 1 ? 1 : totalSteps_),
      fractionCompleted(!(fractionCompleted_ >= 0) ? 0.0 : fractionCompleted_ > 1 ? 1.0 : fractionCompleted_),
      phaseTitleEN(phaseTitleEN_), phaseTitleTR(phaseTitleTR_), detailEN(detailEN_), detailTR(detailTR_),
      allocatedBytes(allocatedBytes_), targetBytes(targetBytes_), frozenAppNames(frozenAppNames_),
      livePressure(livePressure_)
{
}

std::optional<QByteArray> PellucidOffloadLiveProgress::toJson() const
{
    TaviJsonObjectWriter w;
    w.date("timestamp", timestamp)
        .boolean("isRunning", isRunning)
        .boolean("isCompletedSummary", isCompletedSummary)
        .integer("stepIndex", stepIndex)
        .integer("totalSteps", totalSteps)
        .number("fractionCompleted", fractionCompleted)
        .string("phaseTitleEN", phaseTitleEN)
        .string("phaseTitleTR", phaseTitleTR)
        .string("detailEN", detailEN)
        .string("detailTR", detailTR)
        .integer("allocatedBytes", allocatedBytes)
        .integer("targetBytes", targetBytes)
        .strings("frozenAppNames", frozenAppNames)
        .string("livePressure", livePressure);
    return w.finish();
}

std::optional<PellucidOffloadLiveProgress> PellucidOffloadLiveProgress::fromJson(const QJsonObject &object)
{
    TaviJsonObjectReader r(object);
    // 1 and 0 are only there to satisfy the constructor; both fields are replaced by their stored
    // values right after.
    PellucidOffloadLiveProgress p(r.date("timestamp"), r.boolean("isRunning"), r.boolean("isCompletedSummary"),
                                  r.int64("stepIndex"), 1, 0, r.string("phaseTitleEN"), r.string("phaseTitleTR"),
                                  r.string("detailEN"), r.string("detailTR"), r.int64("allocatedBytes"),
                                  r.int64("targetBytes"), r.strings("frozenAppNames"), r.string("livePressure"));
    // As stored: no clamping when reading.
    p.totalSteps = r.int64("totalSteps");
    p.fractionCompleted = r.number("fractionCompleted");
    // Checked once after every read, so one bad key rejects the whole progress, and with it the
    // parent status.
    if (!r.ok())
        return std::nullopt;
    return p;
}
