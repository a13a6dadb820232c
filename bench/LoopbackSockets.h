#pragma once
// Plain blocking loopback sockets for the benches' baselines.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace bench {

// A listening socket on a free loopback port; the port goes to `port`.
inline int listenOnLoopback(uint16_t& port) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

inline int connectToLoopback(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// The sink of a throughput bench stands for a receiver on another machine. Left to the scheduler on
// two cores, it is often stacked onto the sender's core while the other core idles, and how often
// depends on how the sender sleeps, not on what its sending costs. keepSinkApart() (called on the
// main thread before any other thread starts) gives the sink the last core the process may use and
// keeps the main thread, and every thread it starts, to the others; pinToSinkCore() is called on the
// sink's thread. With a single core both do nothing.
inline int& sinkCore() {
    static int core = -1;
    return core;
}

inline void keepSinkApart() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) {
        return;
    }
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            last = cpu;
        }
    }
    CPU_CLR(last, &allowed);
    if (pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed) == 0) {
        sinkCore() = last;
    }
}

inline void pinToSinkCore() {
    if (sinkCore() < 0) {
        return;
    }
    cpu_set_t core;
    CPU_ZERO(&core);
    CPU_SET(sinkCore(), &core);
    pthread_setaffinity_np(pthread_self(), sizeof core, &core);
}

// Sends every byte; false when the connection fails.
inline bool sendAll(int fd, const void* bytes, size_t count) {
    size_t sent = 0;
    while (sent < count) {
        ssize_t n = send(fd, static_cast<const char*>(bytes) + sent, count - sent, 0);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace bench
