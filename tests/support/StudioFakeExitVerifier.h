#pragma once

#include "StudioFakeScript.h"

#include "QuillonApp/ViewModels/StudioExitVerifier.h"

#include <QList>

// A recording exit verifier: each check is logged and answered by `results` (fallback: a
// verified Tor exit 203.0.113.7).
class StudioFakeExitVerifier final : public StudioExitVerifier
{
public:
    StudioFakeExitVerifier();

    QList<TorExitIPVerifier::Check> checks;
    StudioFakeScript<TorLeakCheckResult> results;

    QCoro::Task<TorLeakCheckResult> verifyExitIP(TorExitIPVerifier::Check check) override;
};
