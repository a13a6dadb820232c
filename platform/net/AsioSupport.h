#pragma once
// Internal to platform/net: what the sockets share on the I/O service's thread.
// This header includes Asio: include it only from platform/net's .cpp files, never from a header.

#include "platform/foundation/Error.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include <functional>
#include <optional>
#include <string>

namespace plat::net::detail {

// Calls `expired` on a global queue once `seconds` have passed on plat::Clock; never when
// `seconds` is negative. The caller tells a stale expiry from a live one.
void afterTimeout(double seconds, std::function<void()> expired);

// IP address literals only: the sockets never resolve names.
std::optional<boost::asio::ip::address> parseAddress(const std::string& host);
std::string hostText(const boost::asio::ip::address& address);
Error errorFrom(const boost::system::error_code& error);

// A connection a listener accepted, handed to TcpSocket::createAccepted().
struct AcceptedSocket {
    boost::asio::ip::tcp::socket socket;
};

}  // namespace plat::net::detail
