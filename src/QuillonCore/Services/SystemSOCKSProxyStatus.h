#pragma once

#include <QString>

// One proxy setting of a network service as the system's proxy tool reports it.
struct SystemSOCKSProxyStatus
{
    bool enabled = false;
    QString server; // empty when none
    int port = 0;   // 0 when none or unreadable

    friend bool operator==(const SystemSOCKSProxyStatus &, const SystemSOCKSProxyStatus &) = default;
};
