#pragma once

#include "StudioFakeScript.h"

#include "QuillonApp/ViewModels/StudioExitVerifier.h"

#include <QList>

// A recording exit verifier: each check is logged and answered by `results` (fallback: a
// verified Tor exit 203.0.113.7). A check held in flight fails once its road closes
// (roadClosed(): the fixture calls it when the daemon stops, as a real check through tor or the
// bridge fails then).
class StudioFakeExitVerifier final : public StudioExitVerifier
{
public:
    StudioFakeExitVerifier();

    QList<TorExitIPVerifier::Check> checks;
    StudioFakeScript<TorLeakCheckResult> results;

    QCoro::Task<TorLeakCheckResult> verifyExitIP(TorExitIPVerifier::Check check) override;
    void roadClosed();
};
