#pragma once

#include <QString>

// What a loopback callback wait gives back: the authorization code of the browser's redirect
// and the browser's connection, left open and unanswered. Whoever receives it owns `clientFD`:
// it writes exactly one answer to it (TaviLoopbackHTTP::writeRawResponse) and closes it
// (TaviLoopbackHTTP::closeConnection).
struct TaviLoopbackCallbackHit
{
    QString code; // trimmed, never empty
    int clientFD = -1;
};
