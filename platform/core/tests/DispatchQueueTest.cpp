/*
 * Checks the order, exclusion, blocking calls and delays of the dispatch queues from the main
 * thread. Most tests install a ManualClock and use advance() both to move time and to wait until
 * the posted work has settled, after which results can be read. The others run in real time and
 * synchronise through sync(), semaphores or waitUntil(). Results written on other threads are
 * atomics, sit behind a mutex, or are read after such a wait.
 */
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::DispatchQueue;
using plat::testing::ManualClock;

// Appends from any thread.
class Recorder {
public:
    void add(std::string entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> entries() {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

TEST(DispatchQueue, SerialQueueRunsBlocksOneAtATimeInOrder) {
    ManualClock clock;
    auto queue = DispatchQueue::serial("test.serial");
    std::vector<int> order;  // only touched by the queue's blocks, one at a time
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // fetch_add returns the old value, which is 0 unless another block is between its two
            // steps at the same moment.
            if (inside.fetch_add(1) != 0) {
                overlapped = true;
            }
            order.push_back(i);
            inside.fetch_sub(1);
        });
    }
    // Returns once the queue has drained, so order can be read below without a lock.
    clock.advance(0);

    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_FALSE(overlapped);
}

TEST(DispatchQueue, SyncWaitsForEarlierBlocksAndRunsUnderTheQueueLabel) {
    auto queue = DispatchQueue::serial("test.sync");
    std::atomic<int> done{0};
    for (int i = 0; i < 50; ++i) {
        queue.async([&] { done.fetch_add(1); });
    }
    std::string label;
    int seen = -1;
    // The sync block queues behind the 50 earlier ones and has ended when sync() returns, so label
    // and seen can be plain variables.
    queue.sync([&] {
        label = DispatchQueue::currentLabel();
        seen = done.load();
    });
    EXPECT_EQ(seen, 50);
    EXPECT_EQ(label, "test.sync");
    EXPECT_EQ(DispatchQueue::currentLabel(), "main");
}

TEST(DispatchQueue, TrySyncRunsHereOnlyOnAnIdleSerialQueue) {
    auto queue = DispatchQueue::serial("test.trysync");
    std::string label;
    std::thread::id ranOn;
    EXPECT_TRUE(queue.trySync([&] {
        label = DispatchQueue::currentLabel();
        ranOn = std::this_thread::get_id();
    }));
    EXPECT_EQ(label, "test.trysync");
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // One semaphore tells that the block is running, the other keeps it there, so the queue is
    // certain to be busy in between.
    plat::Semaphore entered, leave;
    queue.async([&] {
        entered.signal();
        leave.wait();
    });
    entered.wait();
    bool ran = false;
    EXPECT_FALSE(queue.trySync([&] { ran = true; }));
    // A global queue and the main queue refuse as well, though nothing keeps them busy here.
    EXPECT_FALSE(DispatchQueue::global().trySync([&] { ran = true; }));
    EXPECT_FALSE(DispatchQueue::main().trySync([&] { ran = true; }));
    EXPECT_FALSE(ran);
    leave.signal();

    // Held from here, a block posted meanwhile waits its turn: the order of the queue stays.
    Recorder order;
    // Waits for the released block to end; otherwise the next trySync could still find the queue
    // busy.
    queue.sync([] {});
    EXPECT_TRUE(queue.trySync([&] {
        queue.async([&] { order.add("posted"); });
        order.add("held");
    }));
    // Queues behind the posted block, so both entries are there when they are read.
    queue.sync([] {});
    EXPECT_EQ(order.entries(), (std::vector<std::string>{"held", "posted"}));
}

// Handing a busy queue over to a waiting sync caller is not a moment of idleness: virtual time
// must not move while the caller waits for its turn.
TEST(DispatchQueue, SyncOnABusyQueueUnderAManualClockKeepsVirtualTime) {
    ManualClock clock;
    auto queue = DispatchQueue::serial("test.handover");
    std::atomic<bool> fired{false};
    DispatchQueue::main().after(5.0, [&] { fired = true; });
    // A handover that moves time would do so in a narrow moment, hence the many rounds. The loop
    // ends early once time has moved, as the check below then fails anyway.
    for (int i = 0; i < 3000 && plat::Clock::now() == 0.0; ++i) {
        queue.async([] {});
        queue.sync([] {});
    }
    EXPECT_EQ(plat::Clock::now(), 0.0);
    // The delay must still be whole: nothing at 4.9, the block at 5.0.
    clock.advance(4.9);
    EXPECT_FALSE(fired);
    clock.advance(0.1);
    EXPECT_TRUE(fired);
}

TEST(DispatchQueue, SyncThatWouldDeadlockIsAProgrammingError) {
    ManualClock clock;
    auto queue = DispatchQueue::serial("test.deadlock");
    auto other = DispatchQueue::serial("test.other");
    std::atomic<int> caught{0};
    queue.async([&] {
        try {
            queue.sync([] {});
        } catch (const plat::ProgrammingError&) {
            caught.fetch_add(1);
        }
        // Through another queue and back is the same deadlock.
        other.sync([&] {
            // This block runs for other while the first block of queue waits for it, so queue
            // cannot get free. The error must be found through that chain, not just by looking at
            // the current queue.
            try {
                queue.sync([] {});
            } catch (const plat::ProgrammingError&) {
                caught.fetch_add(1);
            }
        });
    });
    clock.advance(0);

    EXPECT_EQ(caught, 2);
    // The test runs on the main thread, so this would wait for itself.
    EXPECT_THROW(DispatchQueue::main().sync([] {}), plat::ProgrammingError);
}

TEST(DispatchQueue, SyncToMainFromAWorkerRunsOnTheMainThread) {
    ManualClock clock;
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    DispatchQueue::global().async([&] {
        DispatchQueue::main().sync([&] { ranOnMain = plat::RunLoop::isMainThread(); });
        returned = true;
    });
    // Called on the main thread, it has to run the main queue's block while the worker waits in
    // sync(), and then let the worker finish.
    clock.advance(0);

    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(returned);
}

TEST(DispatchQueue, AfterBlocksRunInTimeOrderAtTheirDeadlines) {
    ManualClock clock;
    double start = clock.now();
    Recorder recorder;
    std::vector<double> at;
    std::mutex mutex;
    auto record = [&](const char* name) {
        // The name is copied because the parameter ends when record() returns, long before the
        // block runs; the captured locals last until the end of the test.
        return [&, name] {
            std::lock_guard lock(mutex);
            at.push_back(plat::Clock::now() - start);
            recorder.add(name);
        };
    };
    DispatchQueue::global().after(0.33, record("0.33"));
    DispatchQueue::global().after(0.1, record("0.1"));
    DispatchQueue::main().after(1.0, record("1.0"));

    clock.advance(0.2);
    EXPECT_EQ(recorder.entries(), (std::vector<std::string>{"0.1"}));
    // Moves from 0.2 to 1.0 in one step that passes two deadlines. Each block must see its own
    // deadline as the time, 0.33 and 1.0, not the end of the step.
    clock.advance(0.8);

    EXPECT_EQ(recorder.entries(), (std::vector<std::string>{"0.1", "0.33", "1.0"}));
    // Stops here on a wrong count, since the checks below index the vector.
    ASSERT_EQ(at.size(), 3u);
    EXPECT_DOUBLE_EQ(at[0], 0.1);
    EXPECT_NEAR(at[1], 0.33, 1e-9);
    EXPECT_DOUBLE_EQ(at[2], 1.0);
}

TEST(DispatchQueue, AdvanceDrainsWorkThatBlocksPostInTurn) {
    ManualClock clock;
    Recorder recorder;
    auto serial = DispatchQueue::serial("test.chain");
    DispatchQueue::global(DispatchQueue::Priority::Low).async([&] {
        recorder.add("global");
        serial.async([&] {
            recorder.add("serial");
            DispatchQueue::main().async([&] {
                recorder.add("main");
                serial.after(0.5, [&] { recorder.add("later"); });
            });
        });
    });
    // The three hops take no virtual time, so the delay starts at 0 and is due at 0.5: still
    // pending at 0.4, run by the next 0.1.
    clock.advance(0.4);
    EXPECT_EQ(recorder.entries(), (std::vector<std::string>{"global", "serial", "main"}));
    clock.advance(0.1);
    EXPECT_EQ(recorder.entries(), (std::vector<std::string>{"global", "serial", "main", "later"}));
}

TEST(DispatchQueue, RealClockAfterAndAsyncReachTheMainQueue) {
    std::atomic<bool> done{false};
    double start = plat::Clock::now();
    double ranAt = 0;
    DispatchQueue::global().async([&] {
        DispatchQueue::main().after(0.05, [&] {
            // Written before done is set, so the test can read it once it has seen done become
            // true.
            ranAt = plat::Clock::now();
            done = true;
        });
    });
    ASSERT_TRUE(plat::testing::waitUntil([&] { return done.load(); }));
    EXPECT_GE(ranAt - start, 0.05);
}

// Blocks posted the moment a worker runs out of work all run: the first goes to that worker without
// waking another, and one that must run beside it still gets a worker of its own.
TEST(DispatchQueue, BlocksPostedAsAWorkerGoesIdleAllRun) {
    auto queue = DispatchQueue::global();
    for (int round = 0; round < 200; ++round) {
        // Shared by the blocks and the round, so a block that runs after a failed check has ended
        // the test still finds its state.
        struct State {
            std::atomic<bool> ended{false};
            plat::Semaphore met;
            std::atomic<int> waited{0};  // 1 when the second block came, -1 when it did not
        };
        auto state = std::make_shared<State>();
        queue.async([state] { state->ended = true; });
        const double giveUp = plat::Clock::realNow() + 10.0;
        // Polls without sleeping, so that the next blocks are posted as close as possible to the
        // moment the worker runs out of work. The limit keeps a lost block from hanging the loop.
        while (!state->ended && plat::Clock::realNow() < giveUp) {
            std::this_thread::yield();
        }
        // The first waits for the second: they need two workers at once.
        queue.async([state] { state->waited = state->met.wait(5.0) ? 1 : -1; });
        // If this block got no worker while the first one waits, the wait would end after 5
        // seconds with -1, and the check below names the round.
        queue.async([state] { state->met.signal(); });
        ASSERT_TRUE(plat::testing::waitUntil([&] { return state->waited != 0; }));
        ASSERT_EQ(state->waited, 1) << "round " << round;
    }
}

}  // namespace
