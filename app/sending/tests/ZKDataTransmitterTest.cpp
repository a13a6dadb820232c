#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDemoDeviceScanner.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKOfflineDeviceScanner.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/sending/ZKDemoDataTransmitter.h"
#include "app/sending/ZKOfflineDeviceDataTransmitter.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Semaphore.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Callbacks that write down their name when they run.
struct Recorder {
    // Names in the order the callbacks ran. There is no lock, so this suits callbacks that run on
    // the test's own thread or not at all.
    Calls calls;
    // The returned callback keeps a pointer to this Recorder, so the Recorder has to outlive
    // whatever still holds the callback.
    ZKTransmitterBlock block(const std::string& name) {
        return [this, name] { calls.push_back(name); };
    }
    // The error is dropped. The table often gives success and failure the same name, since its
    // users want neither to run.
    ZKTransmitterFailureBlock failure(const std::string& name) {
        return [this, name](const std::optional<plat::Error>&) { calls.push_back(name); };
    }
};

// Every operation of a transmitter, each with callbacks that write down that they ran.
std::vector<std::pair<std::string, std::function<void(ZKDataTransmitter&)>>> everyOperation(Recorder& r) {
    // A local of this function, while the closures run after it has returned. That is why the
    // media closure copies url; r may be captured by reference because it names the caller's
    // Recorder.
    const plat::URL url = plat::URL::fileURLWithPath("/tmp/song.mp3");
    return {
        {"startWifi", [&](ZKDataTransmitter& t) { t.startWifi(r.block("s"), r.failure("f"), r.block("d"), {}); }},
        {"cancelRequest", [](ZKDataTransmitter& t) { t.cancelRequest(); }},
        {"stopWifiDisplay", [](ZKDataTransmitter& t) { t.stopWifiDisplay(); }},
        {"sendImageWithData",
         [](ZKDataTransmitter& t) {
             t.sendImageWithData({1, 2});
         }},
        {"sendPCMData",
         [](ZKDataTransmitter& t) {
             t.sendPCMData({1, 2});
         }},
        {"setSplitControl",
         [&](ZKDataTransmitter& t) {
             t.setSplitControlWithScreenNumber(
                 2, 1, [&](uint64_t, uint64_t) { r.calls.push_back("split"); }, r.failure("f"));
         }},
        {"registerSplitScreenPauseBlock", [&](ZKDataTransmitter& t) { t.registerSplitScreenPauseBlock(r.block("p")); }},
        {"registerSplitScreenResumeBlock",
         [&](ZKDataTransmitter& t) { t.registerSplitScreenResumeBlock(r.block("r")); }},
        {"sendTextMessage", [](ZKDataTransmitter& t) { t.sendTextMessage("hi"); }},
        {"registerReceivingMessageBlock",
         [&](ZKDataTransmitter& t) {
             t.registerReceivingMessageBlock([&](const std::string&) { r.calls.push_back("message"); });
         }},
        {"playMediaWithURL",
         [&, url](ZKDataTransmitter& t) {
             // The callbacks for total, elapsed time and end have names of their own, so a failure
             // shows which of them ran; success and failure share "media".
             t.playMediaWithURL(
                 url, false, std::nullopt, [&](const plat::URL&) { r.calls.push_back("media"); },
                 [&](const std::optional<plat::Error>&, const plat::URL&) { r.calls.push_back("media"); },
                 [&](int64_t) { r.calls.push_back("total"); }, [&](int64_t) { r.calls.push_back("elapse"); },
                 [&](const plat::URL&) { r.calls.push_back("end"); });
         }},
        {"stopPlayingMedia", [](ZKDataTransmitter& t) { t.stopPlayingMedia(); }},
        {"pausePlayingMedia", [&](ZKDataTransmitter& t) { t.pausePlayingMedia(r.block("pause")); }},
        {"resumePlayingMedia", [&](ZKDataTransmitter& t) { t.resumePlayingMedia(r.block("resume")); }},
        {"setVolumeUp", [&](ZKDataTransmitter& t) { t.setVolumeUp(true, [&](float) { r.calls.push_back("vol"); }); }},
        {"seekToTime", [](ZKDataTransmitter& t) { t.seekToTime(3.0); }},
        {"connectToRemoteDevice",
         [&](ZKDataTransmitter& t) {
             // Connects to a real demo receiver rather than null, so a transmitter that did keep
             // its receiver would show it in connectedDevice().
             t.connectToRemoteDevice(
                 ZKDemoDevice::create(), [&](const auto&) { r.calls.push_back("connect"); },
                 [&](const auto&, const auto&) { r.calls.push_back("connect"); }, {});
         }},
        {"disconnectRemoteDevice", [](ZKDataTransmitter& t) { t.disconnectRemoteDevice(); }},
        {"sendKey", [&](ZKDataTransmitter& t) { t.sendKey(3, r.block("key"), r.failure("key")); }},
        {"sendJSONRPCOBject",
         [&](ZKDataTransmitter& t) { t.sendJSONRPCOBject(nullptr, r.block("j"), r.failure("j")); }},
        {"sendJSONRPCMessage", [&](ZKDataTransmitter& t) { t.sendJSONRPCMessage("{}", r.block("j"), r.failure("j")); }},
        {"sendVendorKey", [&](ZKDataTransmitter& t) { t.sendVendorKey(3, r.block("v"), r.failure("v")); }},
        {"addMessageListener", [&](ZKDataTransmitter& t) { t.addMessageListener({}, r.block("a"), r.failure("a")); }},
        {"removeMessageListener",
         [&](ZKDataTransmitter& t) { t.removeMessageListener(nullptr, r.block("rm"), r.failure("rm")); }},
        {"dispatchMessage", [&](ZKDataTransmitter& t) { t.dispatchMessage("m", r.block("dm"), r.failure("dm")); }},
        {"dispatchJsonrpcMessage",
         [&](ZKDataTransmitter& t) { t.dispatchJsonrpcMessage("{}", nullptr, r.block("dj"), r.failure("dj")); }},
    };
}

// The host-control delegate of a test, implementing the forms it is told to.
class HostControlDelegate : public ZKDataTransmitterHostControlDelegate {
public:
    // The flags drive just the responds queries. Both forms stay callable, so a dispatcher that
    // skips the query is caught by the name left in calls.
    HostControlDelegate(bool required, bool older) : m_required(required), m_older(older) {}

    void transmitterHostControlDenyFromHost(const Transmitter&) override { calls.push_back("required"); }
    bool respondsToTransmitterHostControlDenyFromHost() const override { return m_required; }
    void hostControlDenyFromHost() override { calls.push_back("older"); }
    bool respondsToHostControlDenyFromHost() const override { return m_older; }

    bool transmitterHostControlDidReceiveAskRequestStream(const Transmitter&, const std::string& guest,
                                                          const std::string&, ZKHostControlCompletionBlock) override {
        calls.push_back("required " + guest);
        // True here and false in the older form, so the answer alone tells which form was asked.
        return true;
    }
    bool respondsToTransmitterHostControlDidReceiveAskRequestStream() const override { return m_required; }
    bool hostControlDidReceiveAskRequestStreamFromClient(const std::string& guest, const std::string&,
                                                         ZKHostControlCompletionBlock) override {
        calls.push_back("older " + guest);
        return false;
    }
    bool respondsToHostControlDidReceiveAskRequestStreamFromClient() const override { return m_older; }

    Calls calls;

private:
    bool m_required;
    bool m_older;
};

// A transmitter whose destructor reaches its queue, as the receiver transmitters' do, and whose
// posted changes the test can hold up.
class QueueProbe : public ZKDataTransmitter {
public:
    // The constructor is private, which std::make_shared cannot reach, hence the explicit new.
    static std::shared_ptr<QueueProbe> create(plat::Semaphore& ended) {
        return std::shared_ptr<QueueProbe>(new QueueProbe(ended));
    }
    // The signal comes after role(), so the test's wait succeeds only if that call returned. A
    // destructor stuck on the queue would never signal.
    ~QueueProbe() override {
        role();
        m_ended.signal();
    }
    using ZKDataTransmitter::later;

private:
    explicit QueueProbe(plat::Semaphore& ended) : m_ended(ended) {}
    // A reference to the test's semaphore, which must therefore outlive the probe.
    plat::Semaphore& m_ended;
};

}  // namespace

// A transmitter whose last holder is one of its own posted changes goes after that change, off its
// queue, so that its destructor can still use the queue.
TEST(DataTransmitter, ReleasedByItsPostedChangeGoesOffTheQueue) {
    // All three start at zero, so a wait blocks until its matching signal has been given.
    plat::Semaphore entered(0);
    plat::Semaphore release(0);
    plat::Semaphore ended(0);
    auto transmitter = QueueProbe::create(ended);
    // Keeps the change running until the test has let go of its own reference. The lambda captures
    // the semaphores and not the transmitter, so it adds no holder itself.
    transmitter->later([&] {
        entered.signal();
        release.wait();
    });
    // Without this wait the reset could come before the change has started, and the test would no
    // longer fix the order it is about.
    entered.wait();
    transmitter.reset();  // the change now holds the last reference
    // Must follow the reset. Released earlier, the change could end while the test still held the
    // transmitter, and the destructor would then run on the test's thread.
    release.signal();
    // The wait is bounded, so a destructor that never finishes shows up as a failed expectation
    // here.
    EXPECT_TRUE(ended.wait(10.0));
}

// The base does nothing: no callback runs, now or later, and the state stays as made.
TEST(DataTransmitter, BaseDoesNothing) {
    plat::testing::ManualClock clock;
    Recorder recorder;
    auto transmitter = ZKDataTransmitter::create();
    for (const auto& [name, operation] : everyOperation(recorder)) {
        // Adds the operation's name to failures reported during this pass. The check after the
        // loop relies on the recorded names instead.
        SCOPED_TRACE(name);
        operation(*transmitter);
    }
    // Moves time on before the check, so that a callback put off by a timer within this span would
    // be recorded too.
    clock.advance(60);
    EXPECT_EQ(recorder.calls, Calls{});
    EXPECT_FALSE(transmitter->isWIFIDisplayOn());
    EXPECT_EQ(transmitter->role(), std::nullopt);
    // The loop has called setSplitControlWithScreenNumber with 2 and 1, so zeros here show that
    // neither number was kept.
    EXPECT_EQ(transmitter->screenNumber(), 0u);
    EXPECT_EQ(transmitter->screenPosition(), 0u);
    EXPECT_EQ(transmitter->connectedDevice(), nullptr);
}

// An event reaches the form with the transmitter when the delegate has it, else the older form,
// else no one; an event with an answer gives the called form's answer.
TEST(DataTransmitter, HostControlEventsReachTheFormTheDelegateImplements) {
    // One delegate shape with the calls it should get and the answer that should come back;
    // nullopt stands for nobody asked.
    struct Case {
        bool required;
        bool older;
        Calls calls;
        std::optional<bool> answer;
    };
    // In the second row the older form answers false, which must stay distinct from the nullopt of
    // the third row, where no form exists. In the first row both forms exist and the one with the
    // transmitter wins.
    const std::vector<Case> cases = {
        {true, true, {"required", "required 10.0.0.2"}, true},
        {false, true, {"older", "older 10.0.0.2"}, false},
        {false, false, {}, std::nullopt},
    };
    auto transmitter = ZKDataTransmitter::create();
    for (const auto& one : cases) {
        // A new delegate for each row, so its calls start empty and can be compared whole.
        auto delegate = std::make_shared<HostControlDelegate>(one.required, one.older);
        // The helper is handed the interface type, while delegate keeps the concrete type needed
        // to read calls afterwards.
        std::shared_ptr<ZKDataTransmitterHostControlDelegate> base = delegate;
        using D = ZKDataTransmitterHostControlDelegate;
        // These forms return nothing, so the helper's result says whether one was called: true for
        // the first two rows, false for the third.
        const bool told = callHostControlDelegate(
            base, &D::respondsToTransmitterHostControlDenyFromHost,
            [&](D& d) { d.transmitterHostControlDenyFromHost(transmitter); }, &D::respondsToHostControlDenyFromHost,
            [](D& d) { d.hostControlDenyFromHost(); });
        // With forms that return bool the result is the called form's own answer, wrapped in an
        // optional so that no call can be told from false.
        const std::optional<bool> answer = callHostControlDelegate(
            base, &D::respondsToTransmitterHostControlDidReceiveAskRequestStream,
            [&](D& d) { return d.transmitterHostControlDidReceiveAskRequestStream(transmitter, "10.0.0.2", "n", {}); },
            &D::respondsToHostControlDidReceiveAskRequestStreamFromClient,
            [](D& d) { return d.hostControlDidReceiveAskRequestStreamFromClient("10.0.0.2", "n", {}); });
        EXPECT_EQ(delegate->calls, one.calls);
        EXPECT_EQ(told, !one.calls.empty());
        EXPECT_EQ(answer, one.answer);
    }
}

template <typename Transmitter>
class StandInTransmitter : public ::testing::Test {};

using StandIns = ::testing::Types<ZKDemoDataTransmitter, ZKOfflineDeviceDataTransmitter>;
TYPED_TEST_SUITE(StandInTransmitter, StandIns);

// Connect, start and key succeed at once, in order, inside the calls; the display never counts as
// on; everything else runs nothing; disconnecting forgets the receiver.
TYPED_TEST(StandInTransmitter, SucceedsAtOnceAndSendsNothing) {
    plat::testing::ManualClock clock;
    auto transmitter = TypeParam::create();
    auto device = ZKDemoDevice::create();
    Calls calls;

    // The success callback compares the receiver it gets with the one passed in. Another object
    // would record "?" and break the comparison below.
    transmitter->connectToRemoteDevice(
        device, [&](const std::shared_ptr<ZKPrototypeDevice>& d) { calls.push_back(d == device ? "connect" : "?"); },
        [&](const auto&, const auto&) { calls.push_back("connect failure"); }, {});
    // Marks the point where the call has returned. A connect callback that came late would land
    // behind the marker, giving "|", "connect" instead of "connect", "|".
    calls.push_back("|");
    transmitter->startWifi([&] { calls.push_back("start"); }, [&](const auto&) { calls.push_back("start failure"); },
                           [&] { calls.push_back("disconnect"); }, {});
    calls.push_back("|");
    transmitter->sendKey(
        5, [&] { calls.push_back("key"); }, [&](const auto&) { calls.push_back("key failure"); });
    // Comparing the whole list also rules out the failure callbacks, a second success and the
    // disconnect callback of startWifi.
    EXPECT_EQ(calls, (Calls{"connect", "|", "start", "|", "key"}));
    EXPECT_FALSE(transmitter->isWIFIDisplayOn());
    EXPECT_EQ(transmitter->connectedDevice(), device);

    Recorder recorder;
    // Operations picked from the table by name. Connecting and disconnecting stay out because they
    // would change the receiver whose removal is checked at the end.
    const Calls untouched = {"cancelRequest",
                             "stopWifiDisplay",
                             "sendImageWithData",
                             "sendPCMData",
                             "setSplitControl",
                             "registerSplitScreenPauseBlock",
                             "registerSplitScreenResumeBlock",
                             "sendTextMessage",
                             "registerReceivingMessageBlock",
                             "playMediaWithURL",
                             "stopPlayingMedia",
                             "pausePlayingMedia",
                             "resumePlayingMedia",
                             "setVolumeUp",
                             "seekToTime",
                             "dispatchMessage",
                             "dispatchJsonrpcMessage"};
    for (const auto& [name, operation] : everyOperation(recorder)) {
        if (std::find(untouched.begin(), untouched.end(), name) != untouched.end()) {
            operation(*transmitter);
        }
    }
    clock.advance(60);
    EXPECT_EQ(recorder.calls, Calls{});

    // Comes after the loop, so the operations above ran with a receiver connected.
    transmitter->disconnectRemoteDevice();
    EXPECT_EQ(transmitter->connectedDevice(), nullptr);
}

// The registry makes the stand-in transmitters by their class names.
TEST(DataTransmitter, RegistryMakesTheStandInsByClass) {
    // Declared first and so destroyed last, after the registry and transmitter pointers of this
    // test.
    TestHome home;
    auto registry = ZKDeviceController::sharedDeviceController();
    // Ties scanner, transmitter and receiver class together. It has to come before the lookups,
    // which go by the receiver's class name and return the transmitter registered with it.
    registry->registerScanner<ZKDemoDeviceScanner, ZKDemoDataTransmitter, ZKDemoDevice>();
    registry->registerScanner<ZKOfflineDeviceScanner, ZKOfflineDeviceDataTransmitter, ZKOfflineDevice>();
    auto demo = registry->dataTransmitterForClass(ZKDemoDevice::kClassName);
    auto offline = registry->dataTransmitterForClass(ZKOfflineDevice::kClassName);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKDemoDataTransmitter>(demo));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKOfflineDeviceDataTransmitter>(offline));
    // Asking again gives the same object, so callers that look up a class separately share one
    // transmitter and its state.
    EXPECT_EQ(registry->dataTransmitterForClass(ZKDemoDevice::kClassName), demo);
    // The controller is shared, so its registrations would otherwise carry over into later tests.
    // The checks above are EXPECTs, which do not return early, so a failed one still lets this
    // line run.
    ZKDeviceController::resetForTesting();
}
