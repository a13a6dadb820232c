// The latest-frame buffer with a scripted consumer that writes down every pass of the consumer
// thread ("pass") and every frame it takes. Each step waits for the events it causes, and every
// pass is caused by one step, so the whole trace is exact: a frame that went out unexpectedly, or
// a pass too many, shows up in it. Once an awaited event is seen, the manual clock's advance(0)
// returns when the consumer waits again.

#include "app/sending/ZKBufferController.h"
#include "platform/core/ManualClock.h"
#include "tests/support/BusyLoad.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// Takes frames like the projector sender: with `oneWriteAtATime` it is not ready from a frame
// until the test ends that write.
class ScriptedConsumer : public ZKBufferControllerDelegate {
public:
    explicit ScriptedConsumer(bool oneWriteAtATime = false) : m_oneWriteAtATime(oneWriteAtATime) {}

    bool readyToSendData() override {
        std::lock_guard lock(m_mutex);
        m_trace.push_back("pass");
        return m_ready;
    }
    void sendData(const std::shared_ptr<const plat::Data>& data) override {
        std::lock_guard lock(m_mutex);
        m_trace.push_back(support::textOf(*data));
        if (m_oneWriteAtATime) {
            m_ready = false;
        }
    }

    void setReady(bool ready) {
        std::lock_guard lock(m_mutex);
        m_ready = ready;
    }
    Trace trace() const {
        std::lock_guard lock(m_mutex);
        return m_trace;
    }

private:
    const bool m_oneWriteAtATime;
    mutable std::mutex m_mutex;
    bool m_ready = true;
    Trace m_trace;
};

struct BufferFixture {
    explicit BufferFixture(bool oneWriteAtATime = false)
        : consumer(std::make_shared<ScriptedConsumer>(oneWriteAtATime)), buffer(ZKBufferController::create()) {
        buffer->setDelegate(consumer);
    }

    // Hands a frame over and waits until the buffer holds it.
    void send(const std::string& name) {
        const auto before = buffer->cachePicoImage();
        buffer->sendData(support::bytesOf(name));
        ASSERT_TRUE(plat::testing::waitUntil([&] { return buffer->cachePicoImage() != before; })) << name;
    }
    // Waits for the consumer's events so far to reach the length of `expected`, then compares.
    void expectTrace(const Trace& expected) {
        plat::testing::waitUntil([&] { return consumer->trace().size() >= expected.size(); });
        EXPECT_EQ(consumer->trace(), expected);
    }
    // Waits for `expected`, then for one more (empty) pass, after which nothing may follow.
    void finish(Trace expected) {
        expectTrace(expected);
        buffer->stopThreadGracefully();
        expected.push_back("pass");
        expectTrace(expected);
        clock.advance(0);
        EXPECT_EQ(consumer->trace(), expected);
    }

    plat::testing::ManualClock clock;
    std::shared_ptr<ScriptedConsumer> consumer;
    std::shared_ptr<ZKBufferController> buffer;
};

TEST(BufferController, OldestWaitingFrameFirstThenTheNewest) {
    BufferFixture fixture;
    for (const char* name : {"A", "B", "C", "D"}) {
        fixture.send(name);  // no consumer yet: the pool is untouched
    }
    EXPECT_EQ(support::textOf(*fixture.buffer->cachePicoImage()), "D");

    fixture.buffer->startConsumerThreads();
    fixture.expectTrace({"pass", "A", "pass", "D"});

    fixture.send("E");  // an idle buffer delivers at once
    fixture.expectTrace({"pass", "A", "pass", "D", "pass", "E"});
    fixture.finish({"pass", "A", "pass", "D", "pass", "E"});
}

TEST(BufferController, IdenticalWaitingFramesGoOutOnce) {
    BufferFixture fixture;
    fixture.send("same");
    fixture.send("same");
    fixture.buffer->startConsumerThreads();
    fixture.expectTrace({"pass", "same"});

    fixture.send("same");  // a new hand-over of a delivered frame is a new frame
    fixture.finish({"pass", "same", "pass", "same"});
}

TEST(BufferController, NewestFrameGoesOutWhenTheWriteEnds) {
    BufferFixture fixture(/*oneWriteAtATime=*/true);
    fixture.buffer->startConsumerThreads();
    fixture.send("first");
    Trace trace{"pass", "first"};
    fixture.expectTrace(trace);

    for (const char* name : {"A", "B", "C"}) {  // while "first" is on the wire
        fixture.send(name);
        trace.push_back("pass");
        fixture.expectTrace(trace);
    }

    fixture.consumer->setReady(true);
    fixture.buffer->delegateDidBecomeReady();
    trace.insert(trace.end(), {"pass", "C"});
    fixture.expectTrace(trace);

    // Nothing waits now: the end of this write wakes nobody, and the next frame goes out.
    fixture.consumer->setReady(true);
    fixture.buffer->delegateDidBecomeReady();
    fixture.send("D");
    trace.insert(trace.end(), {"pass", "D"});
    fixture.expectTrace(trace);
    fixture.finish(trace);
}

TEST(BufferController, RemovedFramesNeverGoOut) {
    BufferFixture fixture(/*oneWriteAtATime=*/true);
    fixture.send("A");
    fixture.send("B");
    fixture.buffer->removeAllBuffer();
    fixture.buffer->startConsumerThreads();  // woken by the frames, finds none
    fixture.expectTrace({"pass"});

    fixture.send("C");
    fixture.expectTrace({"pass", "pass", "C"});
    fixture.send("D");  // kept for the busy consumer, then dropped
    fixture.expectTrace({"pass", "pass", "C", "pass"});
    fixture.buffer->removeAllBuffer();
    fixture.consumer->setReady(true);
    fixture.buffer->delegateDidBecomeReady();
    fixture.finish({"pass", "pass", "C", "pass"});
    EXPECT_EQ(support::textOf(*fixture.buffer->cachePicoImage()), "D");
}

// whenEmpty answers once nothing handed over before it waits: at once when nothing does, when the
// consumer takes the frame a busy write held back, or when the frames are dropped.
TEST(BufferController, WhenEmptyAnswersOnceTheWaitingFrameIsTakenOrDropped) {
    BufferFixture fixture(/*oneWriteAtATime=*/true);
    std::atomic<int> answers{0};
    const auto whenEmpty = [&] { fixture.buffer->whenEmpty([&] { ++answers; }); };
    whenEmpty();
    EXPECT_TRUE(plat::testing::waitUntil([&] { return answers == 1; })) << "nothing waits";

    fixture.buffer->startConsumerThreads();
    fixture.buffer->sendData(support::bytesOf("A"));
    whenEmpty();  // after A's hand-over, whenever the consumer takes it
    EXPECT_TRUE(plat::testing::waitUntil([&] { return answers == 2; }));
    fixture.expectTrace({"pass", "A"});

    fixture.send("B");  // held while A is on the wire
    fixture.expectTrace({"pass", "A", "pass"});
    whenEmpty();
    fixture.clock.advance(0);
    EXPECT_EQ(answers, 2) << "B waits";
    fixture.consumer->setReady(true);
    fixture.buffer->delegateDidBecomeReady();
    EXPECT_TRUE(plat::testing::waitUntil([&] { return answers == 3; }));
    fixture.expectTrace({"pass", "A", "pass", "pass", "B"});

    fixture.send("C");
    fixture.expectTrace({"pass", "A", "pass", "pass", "B", "pass"});
    whenEmpty();
    fixture.clock.advance(0);
    EXPECT_EQ(answers, 3);
    fixture.buffer->removeAllBuffer();
    EXPECT_TRUE(plat::testing::waitUntil([&] { return answers == 4; })) << "C dropped";
    fixture.finish({"pass", "A", "pass", "pass", "B", "pass"});
}

TEST(BufferController, StopFlagEndsTheConsumerAfterOnePass) {
    BufferFixture fixture;
    fixture.buffer->startConsumerThreads();

    // Without the flag the consumer makes one empty pass and waits again.
    fixture.buffer->stopThreadGracefully();
    fixture.expectTrace({"pass"});
    fixture.send("A");
    fixture.expectTrace({"pass", "pass", "A"});

    // With it the consumer ends: the next frame waits until a new start.
    fixture.clock.advance(0);
    fixture.buffer->setStopThread(true);
    fixture.buffer->stopThreadGracefully();
    fixture.expectTrace({"pass", "pass", "A", "pass"});
    fixture.clock.advance(0);
    fixture.send("B");
    fixture.clock.advance(0);
    EXPECT_EQ(fixture.consumer->trace(), (Trace{"pass", "pass", "A", "pass"}));

    fixture.buffer->startConsumerThreads();
    fixture.finish({"pass", "pass", "A", "pass", "pass", "B"});
}

TEST(BufferController, RepeatedStartsKeepOneConsumer) {
    BufferFixture fixture;
    for (int i = 0; i < 3; ++i) {
        fixture.buffer->startConsumerThreads();
    }
    fixture.send("A");
    fixture.expectTrace({"pass", "A"});

    // One stop ends every consumer there is.
    fixture.clock.advance(0);
    fixture.buffer->setStopThread(true);
    fixture.buffer->stopThreadGracefully();
    fixture.expectTrace({"pass", "A", "pass"});
    fixture.clock.advance(0);
    fixture.send("B");
    fixture.clock.advance(0);
    EXPECT_EQ(fixture.consumer->trace(), (Trace{"pass", "A", "pass"}));
}

// Hand-over tasks that run after the buffer is gone touch nothing (the sanitizers watch).
TEST(BufferController, HandOverAfterReleaseDoesNothing) {
    BufferFixture fixture;
    std::weak_ptr<ZKBufferController> weak = fixture.buffer;
    for (int i = 0; i < 20; ++i) {
        fixture.buffer->sendData(support::bytesOf("late"));
        fixture.buffer->delegateDidBecomeReady();
    }
    fixture.buffer.reset();
    EXPECT_TRUE(plat::testing::waitUntil([&] { return weak.expired(); }));
    fixture.clock.advance(0);
    EXPECT_TRUE(fixture.consumer->trace().empty());
}

// The consumer's own delegate may hold the last reference to the buffer.
class OwningConsumer : public ScriptedConsumer {
public:
    std::shared_ptr<ZKBufferController> owned;
    void sendData(const std::shared_ptr<const plat::Data>& data) override {
        ScriptedConsumer::sendData(data);
        owned.reset();
    }
};

TEST(BufferController, ReleasedFromItsOwnConsumerThread) {
    plat::testing::ManualClock clock;
    auto consumer = std::make_shared<OwningConsumer>();
    consumer->owned = ZKBufferController::create();
    std::weak_ptr<ZKBufferController> weak = consumer->owned;
    consumer->owned->setDelegate(consumer);
    consumer->owned->startConsumerThreads();
    consumer->owned->sendData(support::bytesOf("last"));
    EXPECT_TRUE(plat::testing::waitUntil([&] { return weak.expired(); }));
    EXPECT_EQ(consumer->trace(), (Trace{"pass", "last"}));
}

// Records the numbers of the frames it takes. A slow one is busy after each frame until its write
// ends on a queue of its own, then tells the buffer.
class NumberingConsumer : public ZKBufferControllerDelegate, public std::enable_shared_from_this<NumberingConsumer> {
public:
    explicit NumberingConsumer(bool slow) : m_slow(slow) {}

    bool readyToSendData() override { return !m_writing; }
    void sendData(const std::shared_ptr<const plat::Data>& data) override {
        {
            std::lock_guard lock(m_mutex);
            m_numbers.push_back(std::stoi(support::textOf(*data)));
        }
        if (!m_slow) {
            return;
        }
        m_writing = true;
        m_writes.async([self = shared_from_this()] {
            volatile unsigned sum = 0;
            for (unsigned i = 0; i < 200000; ++i) {
                sum = sum + i;
            }
            self->m_writing = false;
            if (auto buffer = self->m_buffer.lock()) {
                buffer->delegateDidBecomeReady();
            }
        });
    }

    std::vector<int> numbers() const {
        std::lock_guard lock(m_mutex);
        return m_numbers;
    }
    void setBuffer(std::weak_ptr<ZKBufferController> buffer) { m_buffer = std::move(buffer); }

private:
    const bool m_slow;
    std::atomic<bool> m_writing{false};
    plat::DispatchQueue m_writes{plat::DispatchQueue::serial("test.write")};
    std::weak_ptr<ZKBufferController> m_buffer;
    mutable std::mutex m_mutex;
    std::vector<int> m_numbers;
};

// Frames handed over one after another reach a fast and a slow consumer in that order, also on a
// busy machine, and each gets the last one.
TEST(BufferController, FramesReachFastAndSlowConsumersInTheOrderMade) {
    constexpr int kFrames = 3000;
    support::BusyLoad load;
    std::vector<std::shared_ptr<NumberingConsumer>> consumers;
    std::vector<std::shared_ptr<ZKBufferController>> buffers;
    for (bool slow : {false, true}) {
        consumers.push_back(std::make_shared<NumberingConsumer>(slow));
        buffers.push_back(ZKBufferController::create());
        buffers.back()->setDelegate(consumers.back());
        consumers.back()->setBuffer(buffers.back());
        buffers.back()->startConsumerThreads();
    }
    for (int i = 0; i < kFrames; ++i) {
        for (auto& buffer : buffers) {
            buffer->sendData(support::bytesOf(std::to_string(i)));
        }
    }
    for (size_t c = 0; c < consumers.size(); ++c) {
        EXPECT_TRUE(plat::testing::waitUntil([&] {
            const auto numbers = consumers[c]->numbers();
            return !numbers.empty() && numbers.back() == kFrames - 1;
        })) << "consumer "
            << c;
        const auto numbers = consumers[c]->numbers();
        EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) == numbers.end())
            << "consumer " << c << " took " << numbers.size() << " frames, not in order";
    }
    for (auto& buffer : buffers) {
        buffer->setStopThread(true);
        buffer->stopThreadGracefully();
    }
}

}  // namespace
