#pragma once

#include "QuillonApp/ViewModels/StudioHTTPBridge.h"
#include "QuillonCore/Services/HTTPToSOCKS5Bridge.h"

// StudioHTTPBridge over an HTTPToSOCKS5Bridge of its own, whose statistics it passes on.
class StudioHTTPBridgeAdapter final : public StudioHTTPBridge
{
    Q_OBJECT

public:
    explicit StudioHTTPBridgeAdapter(QObject *parent = nullptr);

    HTTPToSOCKS5Bridge &bridge() { return m_bridge; }

    void start(int httpPort, int socksPort) override;
    void stop() override;
    bool isRunning() const override;

private:
    HTTPToSOCKS5Bridge m_bridge;
};
