/*
 * Sorts a connection's closing error into silence or not, by system code in the POSIX domain and
 * by socket failure kind otherwise.
 */
#include "app/receivers/SilentPeer.h"

#include "platform/net/SocketError.h"

#include <cerrno>

namespace SilentPeer {

bool endedBySilence(const std::optional<plat::Error>& error) {
    if (!error) {
        return false;
    }
    if (error->domain == plat::net::kPosixErrorDomain) {
        // ECONNRESET gives false: the peer did answer.
        return error->code == ETIMEDOUT || error->code == EHOSTUNREACH || error->code == ENETUNREACH;
    }
    const auto failure = plat::net::socketFailure(error);
    return failure == plat::net::SocketFailure::ReadTimeout || failure == plat::net::SocketFailure::WriteTimeout;
}

}  // namespace SilentPeer
