#pragma once
// Kernel probes on an outgoing connection, so that a peer that goes silent without closing (cable
// out, power cut) ends the connection with an error within kDeadAfter seconds: keepalive probes
// while the link is idle, and a limit on how long sent bytes may stay unacknowledged while it is
// not. The peer's kernel answers the probes, so a peer program that merely stops reading is not
// noticed this way while nothing waits for it; once bytes wait and its window stays shut for
// kDeadAfter seconds, the system ends the connection with a time-out too.

namespace plat::net {

struct KeepAlive {
    static constexpr int kIdle = 5;      // seconds of silence before the first probe
    static constexpr int kInterval = 2;  // seconds between probes
    static constexpr int kProbes = 3;    // unanswered probes that end the connection
    static constexpr int kDeadAfter = kIdle + kInterval * kProbes;

    // Sets the options on a TCP socket; a system that refuses one leaves the socket as it was.
    static void turnOn(int fileDescriptor);
};

}  // namespace plat::net
