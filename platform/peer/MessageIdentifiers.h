#pragma once
// Byte 0 of every packet: the peer's own messages take these numbers, applications number theirs
// above them.

#include <cstdint>

namespace plat::peer {

enum DefaultMessageIDTypes : uint8_t {
    ID_UNCONNECTED_PING = 1,
    ID_UNCONNECTED_PING_OPEN_CONNECTIONS = 2,
    ID_CONNECTION_REQUEST_ACCEPTED = 16,
    ID_CONNECTION_ATTEMPT_FAILED = 17,
    ID_ALREADY_CONNECTED = 18,
    ID_NEW_INCOMING_CONNECTION = 19,
    ID_NO_FREE_INCOMING_CONNECTIONS = 20,
    ID_DISCONNECTION_NOTIFICATION = 21,
    ID_CONNECTION_LOST = 22,
    ID_INVALID_PASSWORD = 24,
    ID_UNCONNECTED_PONG = 28,
    ID_DOWNLOAD_PROGRESS = 30,
    ID_REMOTE_DISCONNECTION_NOTIFICATION = 31,
    ID_REMOTE_CONNECTION_LOST = 32,
    ID_REMOTE_NEW_INCOMING_CONNECTION = 33,
};

}  // namespace plat::peer
