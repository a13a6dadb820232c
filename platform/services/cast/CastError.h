#pragma once
// Errors the Cast sender reports.

#include "platform/foundation/Error.h"

#include <string>

namespace plat::cast {

inline const std::string kCastErrorDomain = "plat.cast.CastErrorDomain";

enum class CastErrorCode : long {
    Network = 1,           // the connection could not be made or broke
    Tls = 2,               // the TLS handshake or a TLS record failed
    MalformedMessage = 3,  // a frame over the size bound or a record that does not decode
    HeartbeatTimeout = 4,  // the device stopped answering pings
    ApplicationNotRunning = 5,
    LaunchFailed = 6,
    NotConnected = 7,
    Disconnected = 8,  // closed by the device
    MediaLoadFailed = 9,
    InvalidRequest = 10,
};

Error castError(CastErrorCode code, const std::string& description);

}  // namespace plat::cast
