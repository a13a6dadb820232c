#pragma once
// Errors of the sockets. Failures of the socket layer itself (time-outs, a peer that closed, a
// read past its bound) carry kSocketErrorDomain and a SocketErrorCode; failures the system
// reports (a refused connection, an unreachable network) carry kPosixErrorDomain and the errno
// value (ECONNREFUSED is 111 on Linux). socketFailure() tells the kinds callers act on apart.

#include "platform/foundation/Error.h"

#include <optional>
#include <string>

namespace plat::net {

inline const std::string kSocketErrorDomain = "plat.net.SocketErrorDomain";
inline const std::string kPosixErrorDomain = "NSPOSIXErrorDomain";

enum class SocketErrorCode : long {
    NoError = 0,
    BadConfig = 1,  // the call does not fit the socket's state
    BadParam = 2,   // a host that is not an address, a zero bound
    ConnectTimeout = 3,
    ReadTimeout = 4,
    WriteTimeout = 5,  // also a datagram that could not be sent in time
    ReadMaxedOut = 6,  // no delimiter within the read's maximum length
    ClosedByPeer = 7,
    Other = 8,
};

enum class SocketFailure { None, ConnectTimeout, Refused, ClosedByPeer, ReadTimeout, WriteTimeout, Other };

Error socketError(SocketErrorCode code);
Error posixError(int errorNumber);
SocketFailure socketFailure(const std::optional<Error>& error);

}  // namespace plat::net
