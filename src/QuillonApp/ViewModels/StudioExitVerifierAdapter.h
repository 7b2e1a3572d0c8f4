#pragma once

#include "QuillonApp/ViewModels/StudioExitVerifier.h"

// StudioExitVerifier through TorExitIPVerifier (its check service: TorExitIPVerifier::checkEndpoint()).
class StudioExitVerifierAdapter final : public StudioExitVerifier
{
public:
    QCoro::Task<TorLeakCheckResult> verifyExitIP(TorExitIPVerifier::Check check) override;
};
