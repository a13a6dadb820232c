#pragma once
// The results and states that Peer's calls report.

namespace plat::peer {

enum StartupResult {
    RAKNET_STARTED,
    RAKNET_ALREADY_STARTED,
    INVALID_MAX_CONNECTIONS,
    SOCKET_FAILED_TO_BIND,  // the port is taken, or no socket could be made
};

enum ConnectionAttemptResult {
    CONNECTION_ATTEMPT_STARTED,
    INVALID_PARAMETER,           // not started, a password over the bound, or no attempt or interval
    CANNOT_RESOLVE_DOMAIN_NAME,  // the host is not a dotted IPv4 address
    CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS,
    ALREADY_CONNECTED_TO_ENDPOINT,
    NO_FREE_CONNECTIONS,  // as many connections as the peer was started for
};

enum ConnectionState {
    IS_CONNECTING,  // ours or theirs, until the password was accepted
    IS_CONNECTED,
    IS_DISCONNECTING,  // closed with a notice, waiting for the other side to answer
    IS_NOT_CONNECTED,
};

enum PluginReceiveResult {
    RR_STOP_PROCESSING_AND_DEALLOCATE,
    RR_CONTINUE_PROCESSING,
};

}  // namespace plat::peer
