// The single-connection requester against a fake receiver on loopback, on the manual clock.
// Requests block their caller, so each is sent from a thread of the test's own.

#include "app/receivers/ZKSingleConnectionHTTPRequest.h"
#include "platform/core/ManualClock.h"
#include "tests/support/Bytes.h"
#include "tests/support/peers/FakeReverseReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using plat::http::HttpMessage;
using plat::testing::ManualClock;
using plat::testing::waitUntil;
using support::FakeReverseReceiver;

// Outcome of one blocking send, so that answer and error can travel together through a future.
struct Sent {
    std::optional<HttpMessage> answer;
    std::optional<plat::Error> error;
};

std::future<Sent> sendAsync(const std::shared_ptr<ZKSingleConnectionHTTPRequest>& requester) {
    // The lambda holds its own shared_ptr, which keeps the requester alive until the call returns.
    // The launch policy forces a real thread; a deferred call would not start until someone asked
    // for its result.
    return std::async(std::launch::async, [requester] {
        Sent sent;
        HttpMessage request("POST", "/jsonrpc");
        request.setHeaderField("Content-Length", "0");
        sent.answer = requester->sendHTTPMessage(request, &sent.error);
        return sent;
    });
}

bool isReady(std::future<Sent>& sent) {
    // A zero wait asks for the state without blocking, which lets waitUntil poll it.
    return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Starts a requester and counts its two callbacks. The callbacks hold this object's address; the
// atomic members keep it from being copied or moved, so that address stays right.
struct Requester {
    explicit Requester(uint16_t port) : requester(ZKSingleConnectionHTTPRequest::create("127.0.0.1", port)) {
        requester->startWithFailure([this](const auto&) { ++failed; }, [this](const auto&) { ++disconnected; });
    }
    std::shared_ptr<ZKSingleConnectionHTTPRequest> requester;
    std::atomic<int> failed{0};
    std::atomic<int> disconnected{0};
};

TEST(SingleConnectionHTTPRequest, AnswersCompleteByStatusAndLength) {
    ManualClock clock;
    FakeReverseReceiver fake(false);
    // A 204 has neither a body nor a length, so the answer must count as complete when its headers
    // end.
    fake.setAnswer("HTTP/1.1 204 No Content\r\n\r\n");
    Requester link(fake.port());
    auto first = sendAsync(link.requester);  // right after the start: waits for the connection
    ASSERT_TRUE(waitUntil([&] { return isReady(first); }));
    auto sent = first.get();
    ASSERT_TRUE(sent.answer);
    EXPECT_EQ(sent.answer->statusCode(), 204);

    // The fake now records the request without answering, and the test sends the answer piece by
    // piece.
    fake.setMode(FakeReverseReceiver::Mode::Silent);
    auto pieces = sendAsync(link.requester);
    // Waits for the second request overall; the first one is still in the list.
    ASSERT_TRUE(waitUntil([&] { return fake.requests().size() == 2; }));
    // The length is 10: "abc" and "defghi" bring 9 bytes, so the request must still be pending
    // until "j" arrives.
    fake.sendOnRequester("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    fake.sendOnRequester("defghi");
    EXPECT_FALSE(waitUntil([&] { return isReady(pieces); }, 0.2));
    fake.sendOnRequester("j");
    ASSERT_TRUE(waitUntil([&] { return isReady(pieces); }));
    sent = pieces.get();
    ASSERT_TRUE(sent.answer);
    EXPECT_EQ(support::textOf(sent.answer->body()), "abcdefghij");
    EXPECT_EQ(link.failed + link.disconnected, 0);
}

TEST(SingleConnectionHTTPRequest, NoAnswerIsError1000AfterTheTimeoutAndTheConnectionStays) {
    ManualClock clock;
    FakeReverseReceiver fake(false);
    fake.setMode(FakeReverseReceiver::Mode::Silent);
    Requester link(fake.port());
    auto silent = sendAsync(link.requester);
    // The request has to be on its way before the clock moves, otherwise its timeout would start
    // from a later time.
    ASSERT_TRUE(waitUntil([&] { return fake.requests().size() == 1; }));
    // 9.9 s is still too early, and the next 0.1 s reaches the 10 s limit.
    clock.advance(9.9);
    EXPECT_FALSE(isReady(silent));
    clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return isReady(silent); }));
    auto sent = silent.get();
    EXPECT_FALSE(sent.answer);
    ASSERT_TRUE(sent.error);
    EXPECT_EQ(sent.error->domain, "ZKSingleConnectionHTTPRequestErrorDomain");
    EXPECT_EQ(sent.error->code, 1000);

    fake.setMode(FakeReverseReceiver::Mode::Answer);
    auto next = sendAsync(link.requester);
    ASSERT_TRUE(waitUntil([&] { return isReady(next); }));
    EXPECT_TRUE(next.get().answer);
    // Still one connection: the timeout ended the request but not the link, and the next request
    // went over it.
    EXPECT_EQ(fake.connections(), 1);
}

TEST(SingleConnectionHTTPRequest, OversizedAnswerEndsTheConnection) {
    FakeReverseReceiver fake(false);
    // Announces 2 MiB and sends no body, so the request is ended by the announced length and not
    // by bytes received.
    fake.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n");
    Requester link(fake.port());
    auto sent = sendAsync(link.requester);
    ASSERT_TRUE(waitUntil([&] { return isReady(sent); }));
    auto result = sent.get();
    EXPECT_FALSE(result.answer);
    EXPECT_EQ(result.error->code, 1000);
    // Waited for separately, as the callback may come after the blocked send has returned.
    ASSERT_TRUE(waitUntil([&] { return link.disconnected == 1; }));

    auto after = sendAsync(link.requester);  // closed: fails at once
    ASSERT_TRUE(waitUntil([&] { return isReady(after); }));
    EXPECT_EQ(after.get().error->code, 1000);
    // Losing an established connection counts as a disconnection, not as a failure to connect.
    EXPECT_EQ(link.failed, 0);
}

}  // namespace
