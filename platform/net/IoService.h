#pragma once
// The process's one I/O thread: every socket, listener and HTTP server of platform/net and
// platform/http runs its asynchronous work on this io_context. Made and started on first use; at
// exit it stops and its thread is joined (see plat::Thread for the order). Handlers only hand work
// on to queues. Includes Asio: include it only from .cpp files of platform/net and platform/http.

#include "platform/core/Thread.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <functional>
#include <mutex>

namespace plat {

class IoService {
public:
    static IoService& shared();

    boost::asio::io_context& context() { return m_context; }
    bool isCurrent() { return m_context.get_executor().running_in_this_thread(); }
    // Runs `work` on the I/O thread.
    void post(std::function<void()> work);
    // Runs `work` on the I/O thread and waits for it; runs it at once on the I/O thread itself,
    // and on the calling thread once the service has stopped at exit.
    void sync(const std::function<void()>& work);

private:
    IoService();
    void stop();
    // On the I/O thread: its wake-ups do not preempt the thread running where it wakes.
    static void keepFromPreempting();

    boost::asio::io_context m_context{1};
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard{m_context.get_executor()};
    std::mutex m_stopMutex;  // guards m_stopped; held across sync()
    bool m_stopped = false;
    Thread m_thread;
};

}  // namespace plat
