#pragma once

#include "QuillonCore/Models/TorLeakCheckResult.h"
#include "QuillonCore/Services/TorExitIPVerifier.h"

#include <QCoroTask>

// The exit-IP and DNS check, shaped like TorExitIPVerifier::verifyExitIP (see there; throws
// TorExitVerifierError). Production: StudioExitVerifierAdapter.
class StudioExitVerifier
{
public:
    virtual ~StudioExitVerifier() = default;

    virtual QCoro::Task<TorLeakCheckResult> verifyExitIP(TorExitIPVerifier::Check check) = 0;
};
