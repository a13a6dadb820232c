/*
 * Sets the kernel's keepalive and retransmission limits on a connected or connecting TCP socket,
 * each option on its own.
 */
#include "platform/net/KeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace plat::net {

// With the current values an idle link fails after 5 + 2 * 3 = 11 seconds, and unacknowledged
// bytes after 11 * 1000 = 11000 ms.
void KeepAlive::turnOn(int fileDescriptor) {
    int on = 1;
    int idle = kIdle;
    int interval = kInterval;
    int probes = kProbes;
    // Bytes in flight stop the keepalive probes; this bounds the retransmissions instead.
    unsigned int unacknowledgedMs = kDeadAfter * 1000;
    ::setsockopt(fileDescriptor, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fileDescriptor, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fileDescriptor, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fileDescriptor, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    ::setsockopt(fileDescriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledgedMs, sizeof unacknowledgedMs);
}

}  // namespace plat::net
