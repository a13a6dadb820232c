/*
 * Runs the generic device transmitter against a FakeDongle and checks both ends: what the dongle
 * receives, and which callbacks and delegate events the phone side gets. The fixture builds a
 * receiver record pointing at the dongle, connects, and searches the dongle's JSON-RPC texts by
 * method or by id. Because messages arrive asynchronously, the tests wait for a visible effect
 * before they take the next step, and HostControl and ConnectResult guard what they collect with a
 * lock. Heartbeat time is moved by hand through the manual clock.
 */
#include "app/sending/ZKGenericDeviceDataTransmitter.h"

#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Log.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/peers/FakeDongle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using support::FakeDongle;
using support::jq;
using Events = std::vector<std::string>;

// Host-control events with their arguments; a guest's request is answered later, by the test.
class HostControl : public ZKDataTransmitterHostControlDelegate {
public:
    // Reads the role back from the transmitter inside the event, so the record shows that the new
    // role is already in place when the delegate is told. The text is built before record() takes
    // the lock.
    void transmitterHostControlRoleDidChange(const Transmitter& t) override {
        record("role " + t->role().value_or("none"));
    }
    bool respondsToTransmitterHostControlRoleDidChange() const override { return true; }
    void transmitterHostControlWaitForResponse(const Transmitter&) override { record("wait"); }
    bool respondsToTransmitterHostControlWaitForResponse() const override { return true; }
    // The older form, without the transmitter, is the one offered for this event, so "deny" in the
    // events came through it.
    void hostControlDenyFromHost() override { record("deny"); }
    bool respondsToHostControlDenyFromHost() const override { return true; }
    bool transmitterHostControlDidReceiveAskRequestStream(const Transmitter&, const std::string& guest,
                                                          const std::string& name,
                                                          ZKHostControlCompletionBlock completion) override {
        // Has to stay ahead of the guard: record() locks the same mutex, and a std::mutex cannot
        // be locked twice by one thread.
        record("ask " + guest + " " + name);
        std::lock_guard guard(m_lock);
        m_completion = std::move(completion);
        // Accepts the request without deciding it. The guest is told "wait", and the decision
        // follows when the test calls the stored completion.
        return true;
    }
    bool respondsToTransmitterHostControlDidReceiveAskRequestStream() const override { return true; }

    Events events() const {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    // Returns a copy, so the test calls the completion without holding the lock, and events raised
    // by that call can still be recorded.
    ZKHostControlCompletionBlock completion() const {
        std::lock_guard guard(m_lock);
        return m_completion;
    }

private:
    void record(const std::string& event) {
        std::lock_guard guard(m_lock);
        m_events.push_back(event);
    }
    // Mutable so that the const readers can lock it.
    mutable std::mutex m_lock;
    Events m_events;
    ZKHostControlCompletionBlock m_completion;
};

// Callbacks of one connect, thread-safe.
struct ConnectResult {
    void succeeded(const std::shared_ptr<ZKPrototypeDevice>& device) {
        std::lock_guard guard(lock);
        successes.push_back(device);
    }
    void failed(const std::optional<plat::Error>& error, const std::shared_ptr<ZKPrototypeDevice>& device) {
        std::lock_guard guard(lock);
        failures.push_back({error, device});
    }
    // Counts both outcomes, so a wait on it ends on the wrong outcome as well, and the checks
    // after it then say which one came.
    size_t count() const {
        std::lock_guard guard(lock);
        return successes.size() + failures.size();
    }
    // The tests read the vectors directly, without this lock, but do so once the callback they
    // expect has been seen through count() or has run inside the connect call.
    mutable std::mutex lock;
    std::vector<std::shared_ptr<ZKPrototypeDevice>> successes;
    std::vector<std::pair<std::optional<plat::Error>, std::shared_ptr<ZKPrototypeDevice>>> failures;
};

class DongleTransmitterFixture : public ::testing::Test {
protected:
    // The service parameter is what switches a record between the two kinds of connect. The port
    // is the fixture dongle's unless a test passes another, as the unreachable case does.
    std::shared_ptr<ZKGenericDevice> dongleRecord(bool hostControl, std::optional<uint16_t> port = std::nullopt) {
        auto host = ZKRemoteHost::create();
        host->setIpAddress("127.0.0.1");
        host->setRemotePort(port.value_or(dongle.remotePort()));
        host->setParameters(
            ZKPrototypeDevice::StringDictionary{{"lumora.service.ios", hostControl ? "0x800000" : "0x0"}});
        auto device = ZKGenericDevice::create();
        device->setRemoteHost(host);
        return device;
    }
    // The outcome goes to result, which keeps adding up over the connects of one test. A third
    // connect is therefore awaited with a count of 3.
    void connect(const std::shared_ptr<ZKPrototypeDevice>& device, const plat::Value& userInfo = plat::Value()) {
        transmitter->connectToRemoteDevice(
            device, [this](const auto& d) { result.succeeded(d); },
            [this](const auto& error, const auto& d) { result.failed(error, d); }, hostControl, userInfo);
    }
    // The phone's texts for `method`.
    std::vector<std::string> sent(const std::string& method) const {
        std::vector<std::string> texts;
        for (const auto& text : dongle.jsonrpcTexts()) {
            const auto message = plat::parseJson(text);
            // The object check comes before the member lookup, because a text may parse to
            // something that has no members. Matching texts are returned raw and in the order the
            // dongle lists them.
            if (message && message->isObject() && (*message)["method"] == method) {
                texts.push_back(text);
            }
        }
        return texts;
    }
    // The phone's answer to the request with this id, or "" while there is none.
    std::string answerTo(int id) const {
        for (const auto& text : dongle.jsonrpcTexts()) {
            const auto message = plat::parseJson(text);
            // A text with a method is a request of the phone's own, whose id could equal the one
            // sought, so it is passed over.
            if (message && message->isObject() && !message->isMember("method") && (*message)["id"] == id) {
                return text;
            }
        }
        return "";
    }
    bool waitForAnswer(int id) {
        return plat::testing::waitUntil([&] { return !answerTo(id).empty(); });
    }
    // Lets the receiver assign `role` and answers the service query with one feature.
    void assignRole(const std::string& role, int id) {
        // The answer is set up before the role is sent. The role makes the phone query the
        // services, and in the other order that query could arrive with no answer prepared.
        plat::Value answer;
        answer["result"]["lumora.tile.music"] = "1";
        dongle.answerMethod("common.get_service", answer);
        // The role is pasted between quotes without escaping, so it must be a plain word. Role
        // "host" and id 7 give params {"role":"host"} and "id":7.
        dongle.sendJsonrpc(R"({"jsonrpc":"2.0","method":"common.assign_role","params":{"role":")" + role +
                           R"("},"id":)" + std::to_string(id) + "}");
    }

    TestHome home;
    plat::testing::ManualClock clock;
    FakeDongle dongle;
    // Members are built in this order and destroyed in reverse, so the transmitter is created
    // after the clock and the dongle, and the fixture lets go of it before them.
    std::shared_ptr<ZKGenericDeviceDataTransmitter> transmitter = ZKGenericDeviceDataTransmitter::create();
    std::shared_ptr<HostControl> hostControl = std::make_shared<HostControl>();
    ConnectResult result;
};

}  // namespace

// Without host control the connect succeeds inside the call and keys go out as frames; nothing
// else is sent. Without a receiver keys fail with no error.
TEST_F(DongleTransmitterFixture, WithoutHostControlConnectsAtOnceAndSendsKeys) {
    auto device = dongleRecord(false);
    connect(device);
    // There is no wait in front of this check on purpose: the success has to be there when connect
    // returns.
    ASSERT_EQ(result.successes, std::vector<std::shared_ptr<ZKPrototypeDevice>>{device});
    EXPECT_EQ(transmitter->connectedDevice(), device);

    int failures = 0;
    // Null callbacks are passed here, so this also covers sending a key without wanting to know
    // the outcome.
    transmitter->sendKey(100, nullptr, nullptr);
    transmitter->sendVendorKey(7, nullptr, nullptr);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return dongle.frames().size() == 2; }));
    // Lets three heartbeat intervals go by before the exact comparison, in which a further frame
    // would count as a failure.
    clock.advance(3 * ZKGenericDeviceDataTransmitter::kHeartbeatInterval);
    // The number in front of the colon differs by kind of key: sendKey(100) arrives as 1:100 and
    // sendVendorKey(7) as 10:7.
    EXPECT_EQ(dongle.frames(), (std::vector<plat::Data>{FakeDongle::frame("1:100"), FakeDongle::frame("10:7")}));
    EXPECT_TRUE(result.failures.empty());

    auto unconnected = ZKGenericDeviceDataTransmitter::create();
    // A failure without an error adds 1 and one with an error adds 10. Two plain failures make 2,
    // while a single error among them would make 11.
    unconnected->sendKey(
        1, [] { ADD_FAILURE(); }, [&](const auto& error) { failures += error ? 10 : 1; });
    unconnected->sendVendorKey(
        1, [] { ADD_FAILURE(); }, [&](const auto& error) { failures += error ? 10 : 1; });
    EXPECT_EQ(failures, 2);
}

// With host control the connect waits for the role and the service answer; the description and
// the service query carry their defaults; heartbeats go out at once and every 5 s.
TEST_F(DongleTransmitterFixture, HostControlConnectWaitsForTheRoleAndTheServiceAnswer) {
    // Has to exist before the connect whose log line it is asked about.
    plat::LogCapture log;
    auto device = dongleRecord(true);
    // An empty object instead of the null default: the user info is present but names nothing, and
    // the description still goes out with the hostname "Device".
    connect(device, plat::Value(Json::objectValue));
    EXPECT_TRUE(log.contains("HOST_CONTROL_ON"));
    ASSERT_TRUE(plat::testing::waitUntil([&] { return sent("common.set_device_description").size() == 1; }));
    EXPECT_EQ(jq(".params", sent("common.set_device_description")[0]),
              R"({"capability":{"host_control":{"version":1}},"hostname":"Device"})");
    // The description has already reached the dongle, so the channel is open, and yet the connect
    // must not have reported anything.
    EXPECT_EQ(result.count(), 0u);

    assignRole("host", 7);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return result.count() == 1; }));
    EXPECT_EQ(result.successes, std::vector<std::shared_ptr<ZKPrototypeDevice>>{device});
    // Read without waiting: by the time the connect has succeeded, the answer to the role request
    // is expected to be with the dongle already.
    EXPECT_EQ(jq("[.id,.result]", answerTo(7)), "[7,0]");
    EXPECT_EQ(jq(".params", sent("common.get_service").at(0)), R"({"country":"tw","os":"ios","role":"host"})");
    // The features in the service answer end up on the receiver record itself.
    EXPECT_EQ(device->bitmaskDictionary(), (ZKPrototypeDevice::StringDictionary{{"lumora.tile.music", "1"}}));
    EXPECT_EQ(transmitter->role(), "host");
    EXPECT_EQ(hostControl->events(), Events{"role host"});

    // The clock has not been advanced yet, so this first heartbeat does not depend on an interval
    // passing.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return sent("heartbeat").size() == 1; }));
    // Advances one interval at a time and waits for that beat before the next step. The exact
    // count, 2 and then 3, also shows that one interval brings one beat.
    for (size_t beats = 2; beats <= 3; ++beats) {
        clock.advance(ZKGenericDeviceDataTransmitter::kHeartbeatInterval);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return sent("heartbeat").size() == beats; }));
    }
    // There is no id, which in JSON-RPC makes it a notification that expects no answer.
    EXPECT_EQ(jq(".", sent("heartbeat")[0]), R"({"jsonrpc":"2.0","method":"heartbeat"})");
}

// A connect whose channel cannot open, or that the receiver closes, fails with 1001 and the
// receiver and leaves nothing connected; the next connect works.
TEST_F(DongleTransmitterFixture, ConnectFailuresAndTheNextConnect) {
    // A second dongle that has stopped listening supplies a port on which the connect cannot
    // succeed.
    FakeDongle closed;
    closed.stopListening();
    auto unreachable = dongleRecord(true, closed.remotePort());
    connect(unreachable);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return result.count() == 1; }));
    ASSERT_EQ(result.failures.size(), 1u);
    // The clock is not advanced in this test, so the timeout code is also what an immediate
    // failure reports.
    EXPECT_EQ(result.failures[0].first->code, ZKGenericDeviceDataTransmitter::kConnectTimeoutError);
    EXPECT_EQ(result.failures[0].first->domain, kZKGenericDeviceDataTransmitterErrorDomain);
    EXPECT_EQ(result.failures[0].first->localizedDescription, "Fail to connect to remote device.");
    EXPECT_EQ(result.failures[0].second, unreachable);
    EXPECT_EQ(transmitter->connectedDevice(), nullptr);

    // Each connect's first texts are in before the test goes on, so no heartbeat is left to race
    // with the close.
    const auto started = [&](size_t connects) {
        // The dongle's texts add up over connections, so the expected count is the number of
        // connects that reached it: 1 for the closing one, 2 for the working one. The unreachable
        // connect went to another port and does not count.
        return plat::testing::waitUntil([&] {
            return sent("common.set_device_description").size() == connects && sent("heartbeat").size() == connects;
        });
    };
    auto closing = dongleRecord(true);
    connect(closing);
    ASSERT_TRUE(started(1));
    dongle.closeConnection();
    ASSERT_TRUE(plat::testing::waitUntil([&] { return result.count() == 2; }));
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(result.failures[1].first->code, ZKGenericDeviceDataTransmitter::kConnectTimeoutError);
    EXPECT_EQ(result.failures[1].second, closing);
    EXPECT_EQ(transmitter->connectedDevice(), nullptr);

    auto working = dongleRecord(true);
    connect(working);
    ASSERT_TRUE(started(2));
    // Two, because the closed connection is replaced by a new one and the unreachable attempt
    // never came to this dongle.
    EXPECT_EQ(dongle.connections(), 2);
    assignRole("guest", 3);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return result.count() == 3; }));
    EXPECT_EQ(result.successes, std::vector<std::shared_ptr<ZKPrototypeDevice>>{working});
}

// Requests from the receiver: an unknown method gets the standard error; a guest's request gets
// "wait" and later the host's decision; a host's "deny" drops this phone's start unanswered;
// parameters of the wrong type are taken as absent.
TEST_F(DongleTransmitterFixture, RequestsFromTheReceiver) {
    connect(dongleRecord(false));
    // The connect has already succeeded without waiting for the channel, so the test waits for the
    // connection before it sends anything through it.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return dongle.connections() == 1; }));

    dongle.sendJsonrpc(R"({"jsonrpc":"2.0","method":"no.such","id":9})");
    ASSERT_TRUE(waitForAnswer(9));
    EXPECT_EQ(jq("[.id,.error.code,.error.message]", answerTo(9)), R"([9,-32601,"Method not found"])");

    dongle.sendJsonrpc(
        R"({"jsonrpc":"2.0","method":"common.ask_request_stream","params":{"ip_address":"10.0.0.7","hostname":"Ann"},"id":10})");
    ASSERT_TRUE(waitForAnswer(10));
    EXPECT_EQ(jq(".result", answerTo(10)), R"({"ip_address":"10.0.0.7","result":"wait"})");
    EXPECT_EQ(hostControl->events(), Events{"ask 10.0.0.7 Ann"});
    // The completion was stored before the delegate returned, and the "wait" answer seen above
    // depends on that return, so it is set by now. Passing true becomes "allow", sent with the
    // address of the guest who asked.
    hostControl->completion()(true);
    ASSERT_TRUE(plat::testing::waitUntil([&] { return sent("common.answer_request_stream").size() == 1; }));
    EXPECT_EQ(jq(".params", sent("common.answer_request_stream")[0]), R"({"ip_address":"10.0.0.7","result":"allow"})");

    // One counter for the success, failure and disconnect callbacks, since none of the three may
    // run.
    int startCallbacks = 0;
    plat::Value guest;
    guest["role"] = "guest";
    // Prepared before startWifi sends the request. The lambda is called on the spot, so the dongle
    // is given a finished value, and that "wait" reaches the delegate as its own event.
    dongle.answerMethod("common.request_stream", [] {
        plat::Value answer;
        answer["result"]["result"] = "wait";
        return answer;
    }());
    transmitter->startWifi([&] { ++startCallbacks; }, [&](const auto&) { ++startCallbacks; }, [&] { ++startCallbacks; },
                           guest);
    // The deny has to find a start in progress, so the request must have reached the dongle first.
    ASSERT_TRUE(plat::testing::waitUntil([&] { return sent("common.request_stream").size() == 1; }));
    dongle.sendJsonrpc(
        R"({"jsonrpc":"2.0","method":"common.answer_request_stream","params":{"result":"deny"},"id":11})");

    // Wrong types, then a request whose answer shows that all before it were handled.
    dongle.sendJsonrpc(R"({"jsonrpc":"2.0","method":"common.assign_role","params":{"role":5},"id":12})");
    dongle.sendJsonrpc(R"({"jsonrpc":"2.0","method":"common.ask_request_stream","params":[1,2],"id":13})");
    dongle.sendJsonrpc(R"({"jsonrpc":"2.0","method":"common.answer_request_stream","params":{"result":[]},"id":14})");
    // Serves as an end mark. Once id 15 is answered, the messages sent before it have been dealt
    // with, and the checks for absent answers mean something.
    dongle.sendJsonrpc(R"({"jsonrpc":"2.0","method":"no.such","id":15})");
    ASSERT_TRUE(waitForAnswer(15));
    // Stopping comes before the counter is read, so the check also covers the disconnect callback
    // that was given to startWifi.
    transmitter->stopWifiDisplay();
    clock.advance(0);

    EXPECT_EQ(startCallbacks, 0);
    // The deny carried an id and still gets no answer; neither does id 14, whose result has the
    // wrong type.
    EXPECT_EQ(answerTo(11), "");
    EXPECT_EQ(answerTo(14), "");
    EXPECT_EQ(jq(".result", answerTo(12)), "0");
    // The role 5 was ignored, yet the service query still went out. It has no role member, unlike
    // the query sent after a valid role.
    EXPECT_EQ(jq(".params", sent("common.get_service").at(0)), R"({"country":"tw","os":"ios"})");
    EXPECT_EQ(transmitter->role(), std::nullopt);
    // The second "ask" has two spaces because guest and name are both empty: its params were an
    // array. The last "deny" comes from id 14, where a result that is not a string counts as no
    // permission. Role 5 leaves no role event.
    EXPECT_EQ(hostControl->events(), (Events{"ask 10.0.0.7 Ann", "wait", "deny", "ask  ", "deny"}));
}
