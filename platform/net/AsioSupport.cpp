/*
 * Small helpers that put Asio's timers, addresses and error codes into the platform's own terms,
 * so the sockets report peers and failures in one form.
 */
#include "platform/net/AsioSupport.h"

#include "platform/core/DispatchQueue.h"
#include "platform/net/SocketError.h"

namespace plat::net::detail {

void afterTimeout(double seconds, std::function<void()> expired) {
    if (seconds >= 0) {
        DispatchQueue::global().after(seconds, std::move(expired));
    }
}

std::optional<boost::asio::ip::address> parseAddress(const std::string& host) {
    // With an error code passed in, make_address reports bad text here instead of throwing.
    boost::system::error_code error;
    auto address = boost::asio::ip::make_address(host, error);
    if (error) {
        return std::nullopt;
    }
    return address;
}

std::string hostText(const boost::asio::ip::address& address) {
    // An IPv4 peer on a dual-stack IPv6 socket shows up as a mapped address; it is written in
    // plain dotted form.
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

Error errorFrom(const boost::system::error_code& error) {
    if (error == boost::asio::error::eof) {
        return socketError(SocketErrorCode::ClosedByPeer);
    }
    // On Linux these values are errno numbers, a cancelled operation (ECANCELED) among them.
    // Errors of other categories keep only their message.
    if (error.category() == boost::system::system_category()) {
        return posixError(error.value());
    }
    Error result = socketError(SocketErrorCode::Other);
    result.localizedDescription = error.message();
    return result;
}

}  // namespace plat::net::detail
