/*
 * Forwards the check to the static TorExitIPVerifier::verifyExitIP and keeps no state.
 */
#include "QuillonApp/ViewModels/StudioExitVerifierAdapter.h"

QCoro::Task<TorLeakCheckResult> StudioExitVerifierAdapter::verifyExitIP(TorExitIPVerifier::Check check)
{
    return TorExitIPVerifier::verifyExitIP(std::move(check));
}
