// SPDX-License-Identifier: MIT
#pragma once

#include "apps/vantlectl/encoder/Argument.h"

#include <optional>

namespace vantle::ctl {

/// The parts of a host or URL as they were written; "" for those that are missing.
///
/// Nothing is decoded or encoded: a stream key goes to the server as the service gave it out.
struct StreamAddress
{
    QString scheme;
    QString login;
    QString password;
    QString host;
    QString port;
    QString path;  ///< without the slashes at its ends
    QString query; ///< without "?"

    /// Reads "host", "host:1935/live" or a whole URL. Nothing when it is none of these.
    [[nodiscard]] static std::optional<StreamAddress> parse(const QString &text);

    /// "scheme://login:password@host:port", the password secret.
    [[nodiscard]] Argument server() const;
};

} // namespace vantle::ctl
