#include "platform/core/Thread.h"

#include "platform/core/Activity.h"

#include <pthread.h>

#include <thread>

namespace plat {

void Thread::detachNew(std::function<void()> body, const std::string& name) {
    Activity::shared().begin();  // counted from now, so that no advance() slips in before it starts
    std::thread([body = std::move(body), name] {
        if (!name.empty()) {
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        }
        struct Done {
            ~Done() { Activity::shared().end(); }
        } done;
        Activity::Working working;
        body();
    }).detach();
}

}  // namespace plat
