#pragma once
// Plain blocking HTTP over TCP for the fake receivers' own fetches: a connection from a chosen
// address, whole writes, reads that time out now and then so that a reader can look at its stop
// flag, and the parts of a URL a request needs.

#include <cstdint>
#include <optional>
#include <string>

namespace support::blocking {

// A TCP connection to host:port from `fromAddress` ("" for any), reads timing out after a fifth
// of a second; -1 when it fails.
int connectTo(const std::string& host, uint16_t port, const std::string& fromAddress);
bool sendAll(int fd, const std::string& bytes);
// Appends what arrives to `buffer`: false once the peer closed or failed; true after a read or a
// read time-out.
bool readSome(int fd, std::string& buffer);
// Everything the peer sends until it closes, or until `realSeconds` have passed.
std::string readUntilClosed(int fd, double realSeconds);
// The status code of an HTTP answer; 0 when it is none.
int statusOf(const std::string& answer);

struct Target {
    std::string host;
    uint16_t port = 0;
    std::string path;  // with its query
};

std::optional<Target> targetOf(const std::string& url);

}  // namespace support::blocking
