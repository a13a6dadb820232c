/*
 * Runs one shared I/O context on a detached thread; it is deliberately never deleted, since that
 * thread uses it until the process ends.
 */
#include "platform/http/HttpIo.h"

#include <boost/asio/executor_work_guard.hpp>

#include <thread>

namespace plat::http::detail {

namespace {

struct IoThread {
    boost::asio::io_context context{1};
    // Keeps run() from returning while no work is pending.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{context.get_executor()};
};

}  // namespace

boost::asio::io_context& httpIoContext() {
    static IoThread* io = [] {
        auto* made = new IoThread;
        std::thread([made] { made->context.run(); }).detach();
        return made;
    }();
    return io->context;
}

}  // namespace plat::http::detail
