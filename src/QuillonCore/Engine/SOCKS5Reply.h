#pragma once

#include "QuillonCore/Engine/SOCKS5ReplyCode.h"

#include <QString>

#include <cstdint>

// A decoded reply to a SOCKS5 CONNECT request.
struct SOCKS5Reply
{
    SOCKS5ReplyCode replyCode = SOCKS5ReplyCode::generalFailure;
    std::uint8_t addressType = 0;  // as received: 1, 3 or 4
    QString boundAddress;
    std::uint16_t boundPort = 0;
    int consumedBytes = 0;         // bytes of the input the reply occupies

    friend bool operator==(const SOCKS5Reply &, const SOCKS5Reply &) = default;
};
