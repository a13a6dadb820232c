#include "platform/net/IoService.h"

#include <boost/asio/post.hpp>

#include <sched.h>

#include <future>

namespace plat {

IoService& IoService::shared() {
    // Never destroyed: sockets made on its context may outlive static destruction.
    static IoService* service = new IoService;
    return *service;
}

IoService::IoService() {
    // Handlers block in the system, not in our waits: what they hand on counts where it lands.
    m_thread = Thread(
        "plat.io",
        [this] {
            keepFromPreempting();
            m_context.run();
        },
        Thread::Counting::Uncounted);
    Thread::stopAtExit(Thread::ExitStage::IoService, [this] { stop(); });
}

// A thread that hands the I/O thread work (a run of writes, say) on the core it runs on goes on
// until it waits or its turn ends, instead of being put aside at each wake-up: the I/O thread then
// finds the whole run queued and hands it to the system in one call. On an idle core it runs at
// once as before, and its share of the processor is the same.
// Only the I/O thread itself: a thread of ours or a child it starts runs as the program was
// started (plat::Thread, plat::ChildProcess). A program a person started with a policy of their
// choosing (chrt) keeps it on this thread too.
void IoService::keepFromPreempting() {
    if (Thread::programScheduling().policy != SCHED_OTHER) {
        return;
    }
    sched_param none{};
    sched_setscheduler(0, SCHED_BATCH, &none);
}

void IoService::post(std::function<void()> work) {
    boost::asio::post(m_context, std::move(work));
}

void IoService::sync(const std::function<void()>& work) {
    if (isCurrent()) {
        work();
        return;
    }
    std::lock_guard lock(m_stopMutex);  // the stop waits until this work has run
    if (m_stopped) {
        work();
        return;
    }
    std::promise<void> done;
    post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

void IoService::stop() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopped = true;
    }
    m_guard.reset();
    m_context.stop();
    m_thread.join();
}

}  // namespace plat
