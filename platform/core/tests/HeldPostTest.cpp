#include "platform/core/HeldPost.h"
#include "platform/core/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// An object whose destructor waits for its own queue, as a requester's close does.
class WaitsForItsQueue {
public:
    explicit WaitsForItsQueue(plat::Semaphore& ended) : m_ended(ended) {}
    ~WaitsForItsQueue() {
        owner.run([] {});
        m_ended.signal();
    }
    const plat::SerialOwner owner{"test.held.post"};

private:
    plat::Semaphore& m_ended;
};

}  // namespace

// An object whose last holder is its own posted change goes after that change, off its queue.
TEST(HeldPost, ReleasedByItsPostedChangeGoesOffTheQueue) {
    plat::Semaphore entered(0);
    plat::Semaphore release(0);
    plat::Semaphore ended(0);
    auto object = std::make_shared<WaitsForItsQueue>(ended);
    plat::postHeld<WaitsForItsQueue>(object->owner, object, [&](WaitsForItsQueue&) {
        entered.signal();
        release.wait();
    });
    entered.wait();
    object.reset();  // the change now holds the last reference
    release.signal();
    EXPECT_TRUE(ended.wait(10.0));
}

// A change still waiting when its object goes does not run.
TEST(HeldPost, NothingRunsOnceTheObjectIsGone) {
    const plat::SerialOwner owner{"test.held.post.gone"};
    plat::Semaphore entered(0);
    plat::Semaphore release(0);
    owner.post([&] {
        entered.signal();
        release.wait();
    });
    auto object = std::make_shared<int>(0);
    std::atomic<bool> ran{false};
    plat::postHeld<int>(owner, object, [&](int&) { ran = true; });
    entered.wait();
    object.reset();
    release.signal();
    owner.run([] {});
    EXPECT_FALSE(ran);
}
