// The JSON-RPC client against a canned-answer endpoint on loopback, and the ready-made message.

#include "app/receivers/ZKJSONRPCClient.h"
#include "app/receivers/ZKJSONRPCClientProxy.h"
#include "app/receivers/ZKJSONRPCMessage.h"
#include "app/receivers/ZKJSONRPCNotification.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/Log.h"
#include "platform/http/HttpError.h"
#include "platform/http/HttpServer.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using plat::http::HttpConnection;
using plat::http::HttpResponse;
using plat::http::HttpServer;
using plat::testing::waitUntil;
using support::bytesOf;
using support::textOf;

// The fields are brace-initialised by position in the tests, so their order matters. An empty
// contentType stands for an answer without a Content-Type header.
struct Canned {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

// Answers every POST with the canned answer and keeps the bodies it was sent.
class CannedEndpoint {
public:
    // The factory captures this, and each Connection keeps a reference back to the endpoint, so
    // the endpoint must outlive the connections it serves.
    CannedEndpoint() {
        m_server = HttpServer::create([this] { return std::make_shared<Connection>(*this); });
        m_server->setBindAddress("127.0.0.1");
        EXPECT_EQ(m_server->start(), std::nullopt);
    }
    // The port is read from the running server, so the address is usable only after the start in
    // the constructor has succeeded.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_server->listeningPort()) + "/jsonrpc"; }
    // Takes effect from the next request on. The lock is the one responseFor holds while it reads
    // the answer.
    void answerWith(Canned canned) {
        std::lock_guard lock(m_mutex);
        m_canned = std::move(canned);
    }
    // Returns a copy made under the lock, so a later request cannot change the text the caller is
    // checking.
    std::string lastBody() const {
        std::lock_guard lock(m_mutex);
        return m_lastBody;
    }

private:
    class Connection : public HttpConnection {
    public:
        explicit Connection(CannedEndpoint& owner) : m_owner(owner) {}
        bool supportsMethod(const std::string& method, const std::string&) override { return method == "POST"; }
        std::shared_ptr<HttpResponse> responseFor(const std::string&, const std::string&) override {
            // Held for the whole method, because canned below is a reference into the owner and
            // answerWith could otherwise replace it halfway through.
            std::lock_guard lock(m_owner.m_mutex);
            m_owner.m_lastBody = request().bodyString();
            const auto& canned = m_owner.m_canned;
            HttpResponse::Headers headers;
            // Leaving the header out, rather than sending it empty, lets a case play a server that
            // names no content type at all.
            if (!canned.contentType.empty()) {
                headers.emplace_back("Content-Type", canned.contentType);
            }
            return HttpResponse::data(bytesOf(canned.body), canned.status, headers);
        }

    private:
        CannedEndpoint& m_owner;
    };

    mutable std::mutex m_mutex;
    Canned m_canned;
    std::string m_lastBody;
    // Declared last so that it is released first, while the mutex, the answer and the stored body
    // that connections use still exist.
    std::shared_ptr<HttpServer> m_server;
};

// When done is true and both optionals are empty, the call succeeded without a value, which is a
// valid outcome for a notification.
struct Outcome {
    bool done = false;
    bool onMain = false;
    std::optional<plat::Value> result;
    std::optional<plat::Error> error;
};

// Runs one call (or notification) and waits for its one callback.
Outcome run(const std::shared_ptr<ZKJSONRPCClient>& client, bool isCall) {
    // Shared with both callbacks, so one that arrives after the wait has given up still writes to
    // live memory.
    auto outcome = std::make_shared<Outcome>();
    auto success = [outcome](const plat::http::HttpResult&, const std::optional<plat::Value>& result) {
        // Catches a second callback for the same call, whichever of the two callbacks came first.
        EXPECT_FALSE(outcome->done);
        outcome->onMain = plat::DispatchQueue::currentLabel() == "main";
        outcome->result = result;
        // Set last, so that once the wait sees it the other fields are already filled.
        outcome->done = true;
    };
    auto failure = [outcome](const plat::http::HttpResult&, const plat::Error& error) {
        EXPECT_FALSE(outcome->done);
        outcome->onMain = plat::DispatchQueue::currentLabel() == "main";
        outcome->error = error;
        outcome->done = true;
    };
    if (isCall) {
        client->invokeMethod("display", success, failure);
    } else {
        client->sendNotification("heartbeat", success, failure);
    }
    // A failed wait marks the test as failed but does not stop it. The caller then gets an outcome
    // with done still false and no result or error.
    EXPECT_TRUE(waitUntil([&] { return outcome->done; }));
    return *outcome;
}

TEST(JSONRPCClient, CallBodyCarriesTheIdAsText) {
    TestHome home;
    CannedEndpoint endpoint;
    endpoint.answerWith({200, "application/json", R"({"result":true})"});
    auto client = ZKJSONRPCClient::clientWithEndpointURL(endpoint.url());
    EXPECT_TRUE(run(client, true).result);
    // jq sorts the keys with -S and prints on one line with -c, so the comparison does not depend
    // on the order in which the client writes them.
    auto sorted = support::runProcess({"jq", "-S", "-c", "."}, endpoint.lastBody());
    EXPECT_EQ(sorted.out, "{\"id\":\"1\",\"jsonrpc\":\"2.0\",\"method\":\"display\",\"params\":[]}\n");

    run(client, false);
    sorted = support::runProcess({"jq", "-S", "-c", "."}, endpoint.lastBody());
    // A notification carries no id. As with the call above, params is sent as an empty array when
    // none are given.
    EXPECT_EQ(sorted.out, "{\"jsonrpc\":\"2.0\",\"method\":\"heartbeat\",\"params\":[]}\n");

    // Parameters that are a bare number are refused by an exception at the call itself, not
    // through the failure callback, so passing null callbacks is enough here.
    EXPECT_THROW(client->invokeMethod("display", plat::Value(3), nullptr, nullptr), plat::ProgrammingError);
    EXPECT_THROW(ZKJSONRPCClient::clientWithEndpointURL(""), plat::ProgrammingError);
}

TEST(JSONRPCClient, AnswersBecomeOneCallbackOnTheMainQueue) {
    TestHome home;
    CannedEndpoint endpoint;
    auto client = ZKJSONRPCClient::clientWithEndpointURL(endpoint.url());
    const std::string rpc = ZKJSONRPCClientErrorDomain;
    const std::string http = plat::http::kHttpErrorDomain;
    // The domain, code and description are compared only when result is nullptr, so success rows
    // fill them with placeholders.
    struct Case {
        const char* what;
        Canned answer;
        bool isCall;
        const char* result;  // JSON of the success value, "" for success without one, nullptr for failure
        std::string domain;
        long code;
        std::string description;
    };
    // The rows fix the order of the checks. Status and content type come before the body: the 404
    // row fails although its body has a result. A result that is not null wins over an error, so 0
    // and false are successes. An error without a message gets its description from the code:
    // -32601 gives "Method Not Found" and -32000 gives "Server Error". An empty body is a success
    // for a notification but a failure for a call.
    const Case cases[] = {
        {"empty notification answer", {200, "", ""}, false, "", "", 0, ""},
        {"empty call answer", {200, "", ""}, true, nullptr, rpc, 0, "Unknown JSON-RPC Response"},
        {"null result",
         {200, "application/json", R"({"result":null,"id":"1"})"},
         true,
         nullptr,
         rpc,
         0,
         "Unknown JSON-RPC Response"},
        {"false result", {200, "application/json", R"({"result":false})"}, true, "false", "", 0, ""},
        {"result and error", {200, "application/json-rpc", R"({"result":0,"error":{"code":1}})"}, true, "0", "", 0, ""},
        {"code only",
         {200, "application/json", R"({"error":{"code":-32601}})"},
         true,
         nullptr,
         rpc,
         -32601,
         "Method Not Found"},
        {"other code",
         {200, "application/json", R"({"error":{"code":-32000}})"},
         true,
         nullptr,
         rpc,
         -32000,
         "Server Error"},
        {"message only", {200, "application/json", R"({"error":{"message":"m"}})"}, true, nullptr, rpc, 0, "m"},
        {"empty error", {200, "application/json", R"({"error":{}})"}, true, nullptr, rpc, 0, "Unknown Error"},
        {"error not an object", {200, "application/json", R"({"error":"x"})"}, true, nullptr, rpc, 0, "Unknown Error"},
        {"array", {200, "application/json", "[1]"}, true, nullptr, rpc, 0, "Unknown JSON-RPC Response"},
        {"not found",
         {404, "application/json", R"({"result":1})"},
         true,
         nullptr,
         http,
         long(plat::http::HttpErrorCode::BadStatus),
         "status 404"},
        {"xml",
         {200, "text/xml", "<a/>"},
         true,
         nullptr,
         http,
         long(plat::http::HttpErrorCode::BadContentType),
         "content type \"text/xml\""},
        {"not JSON",
         {200, "application/json", "{"},
         true,
         nullptr,
         http,
         long(plat::http::HttpErrorCode::BadBody),
         "the answer is not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        endpoint.answerWith(c.answer);
        auto outcome = run(client, c.isCall);
        EXPECT_TRUE(outcome.onMain);
        // For a success without a value both sides become the empty string, so the "" rows prove
        // that no value was delivered.
        if (c.result) {
            ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription;
            EXPECT_EQ(outcome.result ? plat::writeJson(*outcome.result) : "", c.result);
        } else {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain, c.domain);
            EXPECT_EQ(outcome.error->code, c.code);
            EXPECT_EQ(outcome.error->localizedDescription, c.description);
        }
    }

    // With both a code and a message, the message becomes the description: -32602 reads "bad"
    // here. The data member travels in userInfo.
    endpoint.answerWith({200, "application/json", R"({"error":{"code":-32602,"message":"bad","data":[1]}})"});
    auto outcome = run(client, true);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->localizedDescription, "bad");
    EXPECT_EQ(plat::writeJson(outcome.error->userInfo["data"]), "[1]");

    // The body is a good answer, so the call depends on text/plain being among the acceptable
    // types set on the next line.
    endpoint.answerWith({200, "text/plain", R"({"result":"widened"})"});
    client->setAcceptableContentTypes({"application/json", "text/plain"});
    EXPECT_EQ(run(client, true).result, plat::Value("widened"));
}

TEST(JSONRPCClient, AnswersAreBounded) {
    TestHome home;
    CannedEndpoint endpoint;
    // The body is 1,048,576 letters plus 13 bytes of JSON around them. It is well formed and has
    // an accepted status and type, so only its size can make the call fail.
    endpoint.answerWith({200, "application/json", R"({"result":")" + std::string(1 << 20, 'a') + "\"}"});
    auto outcome = run(ZKJSONRPCClient::clientWithEndpointURL(endpoint.url()), true);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, long(plat::http::HttpErrorCode::Transport));
}

TEST(JSONRPCClient, ProxySendsUnderTheNameBeforeTheFirstColon) {
    TestHome home;
    CannedEndpoint endpoint;
    endpoint.answerWith({200, "application/json", R"({"result":5})"});
    // The list names the selectors the proxy answers to. One outside it, such as
    // "remove:success:failure:", is reported as not supported.
    auto proxy = ZKJSONRPCClient::clientWithEndpointURL(endpoint.url())->proxyWithProtocol({"add:success:failure:"});
    EXPECT_TRUE(proxy->respondsTo("add:success:failure:"));
    EXPECT_FALSE(proxy->respondsTo("remove:success:failure:"));
    std::optional<plat::Value> got;
    proxy->invoke(
        "add:success:failure:", plat::Value(Json::arrayValue), [&](const auto& result) { got = result; }, nullptr);
    // The callback fills got, so both the value and the body seen by the endpoint are checked only
    // after this wait.
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, plat::Value(5));
    // The search text has no space after the colon, so it also relies on the client writing
    // compact JSON.
    EXPECT_NE(endpoint.lastBody().find("\"method\":\"add\""), std::string::npos) << endpoint.lastBody();
}

TEST(JSONRPCMessage, HeartbeatIsAReadyPost) {
    // Created before the message, so that it also captures what is logged while the message is
    // built.
    plat::LogCapture log;
    // Without parameters this message has no params member, unlike the client's own notification,
    // which sends an empty array. The 38 in Content-Length is the byte count of exactly this body,
    // so a change to the body must change the number too.
    ZKJSONRPCMessage message("/jsonrpc", *ZKJSONRPCNotification::create("heartbeat", std::nullopt));
    const std::string text =
        "POST /jsonrpc HTTP/1.1\r\nContent-Type: application/json\r\nUser-Agent: LumoJSONRPC/1.0\r\n"
        "Content-Length: 38\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"heartbeat\"}";
    EXPECT_EQ(textOf(message.messageData()), text);
    EXPECT_TRUE(log.contains(text));
}

}  // namespace
