// SPDX-License-Identifier: MIT
#pragma once

#include "VantlePresets/encoder/Argument.h"

#include "VantlePresets/model/StreamAddress.h"

namespace vantle::encoder {

/// "scheme://login:password@host:port", the password secret.
[[nodiscard]] inline Argument serverArgument(const StreamAddress &address)
{
    Argument server;
    server.plain(address.scheme + QStringLiteral("://"));
    if (!address.login.isEmpty() || !address.password.isEmpty())
        server.plain(address.login + u':').secret(address.password).plain(QStringLiteral("@"));
    server.plain(address.port.isEmpty() ? address.host : QString(address.host + u':' + address.port));
    return server;
}

} // namespace vantle::encoder
