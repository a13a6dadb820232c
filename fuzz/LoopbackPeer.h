#pragma once
// The plain-socket side of the fuzz targets that feed a server or a channel over loopback: a
// listener on a free port, accepting, sending all and reading to the end, each retried when
// libFuzzer's timer signal interrupts it. A socket call that fails otherwise ends the program.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

namespace fuzzpeer {

// A listening socket on 127.0.0.1 at a free port, and its address.
int listenOnLoopback(sockaddr_in& address);
// The next connection, without delaying small writes.
int acceptConnection(int listener);
// A connection to the address, without delaying small writes.
int connectTo(const sockaddr_in& address);
// Sends the bytes in pieces of at most `piece`; stops early when the peer has gone.
void sendAll(int socket, const uint8_t* data, size_t size, size_t piece);
// Reads and drops what arrives until the peer closes.
void readToEnd(int socket);

}  // namespace fuzzpeer
