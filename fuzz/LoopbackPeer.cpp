/*
 * Wraps blocking IPv4 sockets for both ends of a loopback connection. The listener's filled-in
 * address is what the connecting side dials, and the accepting side then takes the waiting
 * connection. The kernel completes the handshake from the backlog, so one thread can connect first
 * and accept afterwards.
 */
#include "fuzz/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzzpeer {

namespace {

[[noreturn]] void failLoopbackPeer(const char* call) {
    std::perror(call);
    std::abort();
}

void sendWithoutDelay(int socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

int listenOnLoopback(sockaddr_in& address) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 at bind, which lets the kernel pick a free one; getsockname must
    // therefore come last, to put the real port into address.
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        failLoopbackPeer("fuzz listener");
    }
    return listener;
}

int acceptConnection(int listener) {
    int socket;
    do {
        socket = ::accept(listener, nullptr, nullptr);
    } while (socket < 0 && errno == EINTR);
    if (socket < 0) {
        failLoopbackPeer("fuzz accept");
    }
    sendWithoutDelay(socket);
    return socket;
}

int connectTo(const sockaddr_in& address) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // An interrupted connect goes on by itself; the accept on the other side waits for it.
    if (socket < 0 ||
        (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINTR)) {
        failLoopbackPeer("fuzz connect");
    }
    sendWithoutDelay(socket);
    return socket;
}

void sendAll(int socket, const uint8_t* data, size_t size, size_t piece) {
    for (size_t at = 0; at < size;) {
        // With size 10 and piece 4 the calls ask for 4, 4 and 2 bytes, and a partial send advances
        // only by what was taken. MSG_NOSIGNAL makes a vanished peer an error return instead of a
        // SIGPIPE that would kill the process.
        const ssize_t sent = ::send(socket, data + at, std::min(piece, size - at), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return;
        }
        at += size_t(sent);
    }
}

void readToEnd(int socket) {
    char bytes[4096];
    for (ssize_t got = 1; got > 0 || (got < 0 && errno == EINTR);) {
        got = ::recv(socket, bytes, sizeof bytes, 0);
    }
}

}  // namespace fuzzpeer
