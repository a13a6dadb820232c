#pragma once
// A projector sender with a recording application delegate, connected to a fake projector on
// loopback, for the sender's tests. Every test gets its own home and the manual clock.

#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/ZKDPFImageSender.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeProjector.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sendingtest {

constexpr uint32_t kHeartbeatTag = 4;

class RecordingDelegate : public ZKDPFImageSenderApplicationDelegate {
public:
    void projectConnectStatus(bool status, const std::shared_ptr<ZKDPFImageSender>&) override {
        add(status ? "connected" : "refused");
    }
    void projectorRequest(const ZKPicoRequest& request, bool status,
                          const std::shared_ptr<ZKDPFImageSender>&) override {
        add(std::string(status ? "accepted " : "rejected ") + std::to_string(request.splitNumber()) + " " +
            std::to_string(request.splitPosition()));
    }
    void projectorDidNotifyToStart(const std::shared_ptr<ZKDPFImageSender>&) override { add("start"); }
    void projectorDidNotifyToStop(const std::shared_ptr<ZKDPFImageSender>&) override { add("stop"); }
    void projectorDidNotifyToDisconnect(const std::shared_ptr<ZKDPFImageSender>&) override { add("disconnect notice"); }
    void projectorDidDisconnect(const std::shared_ptr<ZKDPFImageSender>&,
                                const std::optional<plat::Error>& error) override {
        add(error ? "disconnected with error" : "disconnected");
    }
    bool respondsToProjectConnectStatus() const override { return true; }
    bool respondsToProjectorRequest() const override { return true; }
    bool respondsToProjectorDidNotifyToStart() const override { return true; }
    bool respondsToProjectorDidNotifyToStop() const override { return true; }
    bool respondsToProjectorDidNotifyToDisconnect() const override { return true; }
    bool respondsToProjectorDidDisconnect() const override { return true; }

    std::vector<std::string> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool waitForEvents(size_t count) const {
        return plat::testing::waitUntil([&] { return events().size() >= count; });
    }

private:
    void add(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

inline std::shared_ptr<ZKProjectorDevice> projectorAt(const std::string& address, const std::string& protocol) {
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress(address);
    projector->setProtocolVersion(protocol);
    return projector;
}

// A sender with a recording delegate, connected to a fake projector on loopback.
struct Session {
    explicit Session(support::FakeProjector::Options options = {}, std::string protocol = "2")
        : fake(std::move(options)) {
        plat::DeviceInfo::shared().pinDeviceName("Living Room iPad");
        sender->setApplicationDelegate(delegate);
        sender->connectToProjector(projectorAt("127.0.0.1", protocol));
    }
    ~Session() {
        ZKDPFImageSender::resetForTesting();
        // Blocks on the main queue or the sender's read queue may hold it last: it ends here,
        // before the home it reads from goes.
        std::weak_ptr<ZKDPFImageSender> gone = std::exchange(sender, nullptr);
        clock.advance(0);
        EXPECT_TRUE(plat::testing::waitUntil([&] { return gone.expired(); }));
    }

    // Waits for the connection and the first `frames` frames.
    void connected(size_t frames) {
        ASSERT_TRUE(delegate->waitForEvents(1));
        ASSERT_EQ(delegate->events()[0], "connected");
        ASSERT_TRUE(fake.waitForFrames(frames));
    }
    // Has the fake answer a split request and waits until the delegate heard of it and the
    // consumers it started wait for work.
    void accepted(int64_t split = 0, int64_t position = 0) {
        const size_t before = delegate->events().size();
        sender->requestForNewSplit(split, position);
        ASSERT_TRUE(delegate->waitForEvents(before + 1));
        clock.advance(0);
    }
    // Lets every queue and consumer settle, then has a heartbeat go out and arrive: what was
    // written before it has arrived too.
    void flush() {
        clock.advance(0);
        const size_t heartbeats = fake.framesWithTag(kHeartbeatTag).size();
        clock.advance(ZKDPFImageSender::kHeartbeatInterval);
        ASSERT_TRUE(fake.waitFor([&] { return fake.framesWithTag(kHeartbeatTag).size() > heartbeats; }));
    }

    TestHome home;
    plat::testing::ManualClock clock;
    support::FakeProjector fake;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ZKDPFImageSender> sender = ZKDPFImageSender::create(fake.port());
};

}  // namespace sendingtest
