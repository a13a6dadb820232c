/*
 * Builds the two families of socket errors and sorts either back into the few outcomes callers act
 * on. The domain given to an Error when it is made is what the sorting looks at first, because the
 * same number means different things in each: 3 is ConnectTimeout among the socket codes but ESRCH
 * as an errno on Linux.
 */
#include "platform/net/SocketError.h"

#include <cerrno>
#include <cstring>

namespace plat::net {

namespace {

std::string describe(SocketErrorCode code) {
    switch (code) {
        case SocketErrorCode::NoError:
            return "No error";
        case SocketErrorCode::BadConfig:
            return "Invalid socket state for this operation";
        case SocketErrorCode::BadParam:
            return "Invalid parameter";
        case SocketErrorCode::ConnectTimeout:
            return "Connect operation timed out";
        case SocketErrorCode::ReadTimeout:
            return "Read operation timed out";
        case SocketErrorCode::WriteTimeout:
            return "Write operation timed out";
        case SocketErrorCode::ReadMaxedOut:
            return "Read operation reached its maximum length";
        case SocketErrorCode::ClosedByPeer:
            return "Socket closed by remote peer";
        case SocketErrorCode::Other:
            break;
    }
    // Other ends up here, and so would a number outside the enumeration that was cast to it.
    return "Socket error";
}

}  // namespace

Error socketError(SocketErrorCode code) {
    return Error{kSocketErrorDomain, static_cast<long>(code), describe(code), {}};
}

Error posixError(int errorNumber) {
    return Error{kPosixErrorDomain, errorNumber, std::strerror(errorNumber), {}};
}

SocketFailure socketFailure(const std::optional<Error>& error) {
    if (!error) {
        return SocketFailure::None;
    }
    if (error->domain == kPosixErrorDomain) {
        // Refusal is the only errno told apart: a reset (ECONNRESET) gives Other, not
        // ClosedByPeer.
        return error->code == ECONNREFUSED ? SocketFailure::Refused : SocketFailure::Other;
    }
    if (error->domain != kSocketErrorDomain) {
        return SocketFailure::Other;
    }
    switch (static_cast<SocketErrorCode>(error->code)) {
        case SocketErrorCode::ConnectTimeout:
            return SocketFailure::ConnectTimeout;
        case SocketErrorCode::ClosedByPeer:
            return SocketFailure::ClosedByPeer;
        case SocketErrorCode::ReadTimeout:
            return SocketFailure::ReadTimeout;
        case SocketErrorCode::WriteTimeout:
            return SocketFailure::WriteTimeout;
        // BadConfig, BadParam and ReadMaxedOut land here, and so does NoError: an Error that is
        // present counts as a failure whatever its code.
        default:
            return SocketFailure::Other;
    }
}

}  // namespace plat::net
