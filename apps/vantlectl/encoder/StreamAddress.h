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

/// A preset's address for showing. Unless revealed, what may be secret in it is masked: the password, the
/// parameters, and the last of two or more parts of the path, which is the stream key where a file keeps
/// none. A text that is no address is masked as a whole.
[[nodiscard]] QString shownAddress(const QString &text, bool reveal);

/// A preset's address with what shownAddress() masks left out.
[[nodiscard]] QString addressWithoutSecrets(const QString &text);

} // namespace vantle::ctl
