// Connection lifecycle, new identity, suite and URL commands.
#include "QuillonApp/ViewModels/TorStudioViewModel.h"

void TorStudioViewModel::toggleConnection()
{
    // Filled by the connection lifecycle.
}

void TorStudioViewModel::connect()
{
    // Filled by the connection lifecycle.
}

void TorStudioViewModel::disconnect()
{
    // Filled by the connection lifecycle.
}

QCoro::Task<> TorStudioViewModel::awaitBootstrapAndAttachControl(StudioTask task, LifecycleValues values)
{
    // Filled by the connection lifecycle.
    Q_UNUSED(task);
    Q_UNUSED(values);
    co_return;
}

void TorStudioViewModel::requestNewIdentity()
{
    // Filled by new identity.
}

QCoro::Task<> TorStudioViewModel::runNewIdentity(StudioTask task)
{
    // Filled by new identity.
    Q_UNUSED(task);
    co_return;
}

void TorStudioViewModel::handleSuiteCommand(const TaviSuiteCommandEnvelope &envelope)
{
    // Filled by the suite and URL commands.
    Q_UNUSED(envelope);
}

void TorStudioViewModel::handleURLCommand(const TorURLCommand &command)
{
    // Filled by the suite and URL commands.
    Q_UNUSED(command);
}
