// The reverse link against a fake receiver on loopback: the opening request, the hand-over on the
// exact end of the answer, calls served afterwards, and every way the link ends.

#include "app/receivers/ZKCustomReverseHTTPConnection.h"
#include "app/receivers/ZKJSONRPCResponse.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "tests/support/Subprocess.h"
#include "tests/support/peers/FakeReverseReceiver.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using plat::testing::ManualClock;
using plat::testing::waitUntil;
using support::FakeReverseReceiver;

// The length is counted in bytes from the body, so the receiving end knows where this call stops
// and the next begins.
std::string post(const std::string& body) {
    return "POST /jsonrpc HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sorting the keys makes the comparison independent of the order they were written in. jq ends its
// output with a newline, hence the "\n" in the expected texts.
std::string sortedJson(const std::string& text) {
    return support::runProcess({"jq", "-S", "-c", "."}, text).out;
}

// Skips the four bytes of the blank line that ends the header; a message without one gives an
// empty body.
std::string bodyOf(const std::string& message) {
    auto end = message.find("\r\n\r\n");
    return end == std::string::npos ? "" : message.substr(end + 4);
}

// One connection with an "echo" method that returns its parameters as the result under the same
// id. The callbacks hold a pointer to this object, so it must stay alive while they can still run.
struct Link {
    explicit Link(uint16_t port) : reverse(ZKCustomReverseHTTPConnection::create("127.0.0.1", port, std::nullopt)) {
        reverse->registerBlock(
            [](const std::shared_ptr<ZKJSONRPCRequest>& request) {
                return ZKJSONRPCResponse::create(request->parameters(), std::nullopt, request->aId());
            },
            std::string("echo"));
    }
    void start() {
        // Counting the calls, rather than setting flags, lets the tests notice a callback that
        // runs twice.
        reverse->start([this] { ++completed; }, [this](const std::optional<plat::Error>&) { ++disconnected; });
    }

    std::shared_ptr<ZKCustomReverseHTTPConnection> reverse;
    std::atomic<int> completed{0};
    std::atomic<int> disconnected{0};
};

TEST(ReverseJSONRPCConnection, OpensWithReverseAndServesCallsAfterTheAnswer) {
    ManualClock clock;
    FakeReverseReceiver fake;
    // The answer and the receiver's first call come in one write.
    fake.setReverseAnswer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}" +
                          post(R"({"jsonrpc":"2.0","method":"echo","params":[1],"id":5})"));
    Link link(fake.port());
    link.start();

    auto opening = fake.reverseRequest();
    ASSERT_TRUE(opening);
    const std::string port = std::to_string(fake.port());
    EXPECT_EQ(opening->rfind("POST /jsonrpc/ HTTP/1.1\r\n", 0), 0u) << *opening;
    // The line breaks on both sides match a whole header line, so a length of 430 would not pass
    // for 43. 43 is the size of the request body written without spaces.
    for (const std::string& field :
         {"HOST: 127.0.0.1:" + port, std::string("User-Agent: LumoJSONRPC/1.0"),
          std::string("Content-Type: application/json"), std::string("Content-Length: 43")}) {
        EXPECT_NE(opening->find("\r\n" + field + "\r\n"), std::string::npos) << field;
    }
    EXPECT_EQ(sortedJson(bodyOf(*opening)), "{\"id\":1,\"jsonrpc\":\"2.0\",\"method\":\"reverse\"}\n");

    ASSERT_TRUE(waitUntil([&] { return link.completed == 1; }));
    // Nothing new is sent: this reads the reply to the call that came in the same write as the
    // answer. Its id 5 shows that the bytes after the two-byte "{}" were kept for the hand-over.
    auto first = fake.call("");
    EXPECT_EQ(first.rfind("HTTP/1.1 200", 0), 0u) << first;
    EXPECT_EQ(sortedJson(bodyOf(first)), "{\"id\":5,\"jsonrpc\":\"2.0\",\"result\":[1]}\n");

    EXPECT_EQ(fake.call(post(R"({"jsonrpc":"2.0","method":"unknown","id":6})")).rfind("HTTP/1.1 404", 0), 0u);
    // A call without an id is still answered with its result.
    auto withoutId = fake.call(post(R"({"jsonrpc":"2.0","method":"echo","params":[2]})"));
    EXPECT_EQ(withoutId.rfind("HTTP/1.1 200", 0), 0u) << withoutId;
    EXPECT_NE(bodyOf(withoutId).find("\"result\":[2]"), std::string::npos) << withoutId;
    EXPECT_EQ(link.completed, 1);
    EXPECT_EQ(link.disconnected, 0);

    clock.advance(3600);  // no first-line time-out after the hand-over
    EXPECT_EQ(fake.call(post(R"({"jsonrpc":"2.0","method":"echo","id":7})")).rfind("HTTP/1.1 200", 0), 0u);
    fake.closeReverse();
    ASSERT_TRUE(waitUntil([&] { return link.disconnected == 1; }));
    EXPECT_EQ(link.completed, 1);
}

TEST(ReverseJSONRPCConnection, EndsBeforeTheHandOverReportOnce) {
    struct Case {
        const char* what;
        std::string answer;
    };
    // The two length cases are refused for the length they declare, as both send the same two
    // bytes of body.
    const Case cases[] = {
        {"closed before answering", ""},
        {"too long", "HTTP/1.1 200 OK\r\nContent-Length: 2097152\r\n\r\n{}"},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\n{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeReverseReceiver fake;
        fake.setReverseAnswer(c.answer);
        Link link(fake.port());
        link.start();
        ASSERT_TRUE(waitUntil([&] { return link.disconnected == 1; }));
        EXPECT_EQ(link.completed, 0);
    }

    // Nobody listening.
    uint16_t port;
    {
        // Leaving the block destroys the receiver, which frees a port number that was valid a
        // moment ago.
        FakeReverseReceiver gone;
        port = gone.port();
    }
    Link refused(port);
    refused.start();
    ASSERT_TRUE(waitUntil([&] { return refused.disconnected == 1; }));
}

TEST(ReverseJSONRPCConnection, CloseAndAnswerWithoutBodyRunNothingAndHandOver) {
    FakeReverseReceiver quiet;
    // The blank line that ends the header never comes, so the link is still waiting for its answer
    // when it is closed.
    quiet.setReverseAnswer("HTTP/1.1 200 OK\r\n");  // and then nothing
    Link closed(quiet.port());
    closed.start();
    // Waiting for the request makes sure the close falls after the link has connected and sent it.
    ASSERT_TRUE(quiet.reverseRequest());
    closed.reverse->close();
    // The wait is meant to run out: neither callback may follow the owner's own close within 0.3
    // seconds.
    EXPECT_FALSE(waitUntil([&] { return closed.disconnected + closed.completed > 0; }, 0.3));

    FakeReverseReceiver empty;
    // The header is complete but gives no length, which counts as an empty body and leads straight
    // to the hand-over.
    empty.setReverseAnswer("HTTP/1.1 200 OK\r\n\r\n");
    Link link(empty.port());
    link.start();
    ASSERT_TRUE(waitUntil([&] { return link.completed == 1; }));
    EXPECT_EQ(empty.call(post(R"({"jsonrpc":"2.0","method":"echo","id":1})")).rfind("HTTP/1.1 200", 0), 0u);
    // Closing after the hand-over is just as silent as before it.
    link.reverse->close();
    EXPECT_FALSE(waitUntil([&] { return link.disconnected > 0; }, 0.3));
}

TEST(ReverseJSONRPCConnection, Registration) {
    auto reverse = ZKCustomReverseHTTPConnection::create("127.0.0.1", 1, std::nullopt);
    auto handler = [](const std::shared_ptr<ZKJSONRPCRequest>&) { return std::shared_ptr<ZKJSONRPCObject>(); };
    // An empty method name can be registered, though clearing one throws below; a missing name is
    // refused.
    EXPECT_NO_THROW(reverse->registerBlock(handler, std::string("")));
    // Caught by hand because the message text is checked too; ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        reverse->registerBlock(nullptr, std::string("a"));
        ADD_FAILURE();
    } catch (const plat::ProgrammingError& error) {
        EXPECT_EQ(error.text(), "Invalid parameter: block method is NULL");
    }
    EXPECT_THROW(reverse->registerBlock(handler, std::nullopt), plat::ProgrammingError);
    EXPECT_THROW(reverse->clearBlockForMethod(std::string("")), plat::ProgrammingError);
    EXPECT_THROW(ZKCustomReverseHTTPConnection::create("", 1, std::nullopt)->start(nullptr, nullptr),
                 plat::ProgrammingError);
}

}  // namespace
