#pragma once
// Internal to platform/http: the servers' I/O thread. Includes Asio: include it only from
// platform/http's .cpp files, never from a header.

#include <boost/asio/io_context.hpp>

namespace plat::http::detail {

// Made and started on first use, kept for the life of the process.
boost::asio::io_context& httpIoContext();

}  // namespace plat::http::detail
