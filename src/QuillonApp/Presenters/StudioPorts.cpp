#include "QuillonApp/Presenters/StudioPorts.h"

StudioPorts StudioPorts::fromSettings(const TorSettings &settings)
{
    return StudioPorts{settings.socksPort, settings.httpBridgePort};
}

StudioPorts StudioPorts::shown(const TorConnectionState &state, const TorSettings &settings,
                               const std::optional<StudioPorts> &applied)
{
    if (state.isActive() && applied)
        return *applied;
    return fromSettings(settings);
}

QString StudioPorts::colonPort(qint64 port)
{
    return QLatin1Char(':') + QString::number(port);
}
