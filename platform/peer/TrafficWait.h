#pragma once
// Waits for a datagram on a peer's socket. Internal to platform/peer.

namespace plat::peer {

// Blocks until the socket has a datagram to read (true) or `seconds` of real time pass.
bool pollSocket(int socket, double seconds);
// Blocks until the socket has a datagram to read (true), or `slice` seconds pass, or the deadline
// on plat::Clock does. Under a manual clock real time moves nothing: a datagram already there
// ends the wait at once, else it waits on the clock like every other wait.
bool awaitTraffic(int socket, double deadline, double slice);

}  // namespace plat::peer
