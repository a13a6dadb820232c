#include "app/receivers/ZKJSONRPCProxyClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <set>
#include <thread>

namespace {

std::shared_ptr<ZKJSONRPCResponse> response(const std::string& text) {
    auto parsed = std::dynamic_pointer_cast<ZKJSONRPCResponse>(ZKJSONRPCObject::parse(text));
    EXPECT_TRUE(parsed) << text;
    return parsed;
}

// Texts handed from one thread to another.
class TextChannel {
public:
    void push(std::string text) {
        std::lock_guard guard(m_lock);
        m_texts.push_back(std::move(text));
        m_ready.notify_one();
    }
    std::string pop() {
        std::unique_lock guard(m_lock);
        m_ready.wait(guard, [&] { return !m_texts.empty(); });
        auto text = std::move(m_texts.front());
        m_texts.pop_front();
        return text;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<std::string> m_texts;
};

}  // namespace

// A request is stored before it is handed on, and only an answer with its integral id reaches
// its callback, once.
TEST(JSONRPCProxyClient, AnswerReachesItsRequestOnce) {
    auto client = ZKJSONRPCProxyClient::create();
    std::vector<std::string> answered;
    std::shared_ptr<ZKJSONRPCRequest> handedOn;
    const auto made = client->newRequest(
        "common.request_stream", plat::Value(Json::objectValue), 5,
        [&](const std::shared_ptr<ZKJSONRPCRequest>& r) {
            handedOn = r;
            EXPECT_EQ(client->pendingRequests().size(), 1u);
        },
        [&](const std::shared_ptr<ZKJSONRPCResponse>& resp, const std::shared_ptr<ZKJSONRPCRequest>& r) {
            answered.push_back(resp->result()->asString() + " for " + *r->request());
        });
    ASSERT_TRUE(made);
    EXPECT_EQ(handedOn, made);
    EXPECT_EQ(*made->aId(), plat::Value(5));

    for (const char* other : {R"({"result":1,"id":"5"})", R"({"result":1,"id":null})", R"({"result":1})",
                              R"({"result":1,"id":5.5})", R"({"result":1,"id":6})", R"({"result":1,"id":true})"}) {
        client->receiveResponse(response(other));
    }
    client->receiveResponse(nullptr);
    EXPECT_TRUE(answered.empty());
    ASSERT_EQ(client->pendingRequests().size(), 1u);

    client->receiveResponse(response(R"({"result":"ok","id":5.0})"));  // the same number
    client->receiveResponse(response(R"({"result":"again","id":5})"));
    EXPECT_EQ(answered, std::vector<std::string>{"ok for common.request_stream"});
    EXPECT_TRUE(client->pendingRequests().empty());
}

// A request made again under a pending id replaces it, callback included; an answer to a request
// without a callback only clears it.
TEST(JSONRPCProxyClient, ReplacedRequestAndNoCallback) {
    auto client = ZKJSONRPCProxyClient::create();
    int calls = 0;
    client->newRequest("first", std::nullopt, 7, nullptr, [&](auto&, auto&) { ++calls; });
    client->newRequest("second", std::nullopt, 7, nullptr, nullptr);
    const auto pending = client->pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]->request(), "second");

    client->receiveResponse(response(R"({"result":null,"id":7})"));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(client->pendingRequests().empty());
}

// With one id below 65535 free, that id is drawn; with none free a new request is refused at once,
// and ids pending outside the range take nothing from it.
TEST(JSONRPCProxyClient, DrawsTheLastFreeIdThenRefuses) {
    for (const int64_t last : {int64_t{65534}, int64_t{0}, int64_t{30000}}) {
        SCOPED_TRACE(last);
        auto client = ZKJSONRPCProxyClient::create();
        for (int64_t aID = 0; aID < client->maxRandomNumber(); ++aID) {
            if (aID != last) {
                client->newRequest("fill", std::nullopt, aID, nullptr, nullptr);
            }
        }
        client->newRequest("outside", std::nullopt, 65535, nullptr, nullptr);
        client->newRequest("outside", std::nullopt, -1, nullptr, nullptr);
        EXPECT_EQ(client->randomInt(), last);

        int generated = 0;
        const auto made = client->newRequest(
            "m", std::nullopt, [&](auto&) { ++generated; }, nullptr);
        ASSERT_TRUE(made);
        EXPECT_EQ(*made->aId(), plat::Value(Json::Int64(last)));

        EXPECT_EQ(client->randomInt(), std::nullopt);
        EXPECT_EQ(client->newRequest(
                      "refused", std::nullopt, [&](auto&) { ++generated; }, nullptr),
                  nullptr);
        EXPECT_EQ(generated, 1);
        EXPECT_EQ(client->pendingRequests().size(), 65537u);
    }
}

// One thread makes requests while another answers them over JSON text: every request is
// answered once, no two pending requests share an id, and nothing stays pending.
TEST(JSONRPCProxyClient, RequestsAndAnswersFromTwoThreads) {
    constexpr int kRequests = 3000;
    auto client = ZKJSONRPCProxyClient::create();
    TextChannel wire;
    std::atomic<int> answered{0};
    std::atomic<int> mismatched{0};

    // Ids handed on and not yet answered. The receiver takes an id out before it answers, while
    // the client still holds it, so a reused pending id shows up as a second insert.
    std::set<int64_t> outstanding;
    std::mutex outstandingLock;

    std::thread receiver([&] {
        for (int i = 0; i < kRequests; ++i) {
            const auto request = std::dynamic_pointer_cast<ZKJSONRPCRequest>(ZKJSONRPCObject::parse(wire.pop()));
            ASSERT_TRUE(request);
            {
                std::lock_guard guard(outstandingLock);
                outstanding.erase(request->aId()->asInt64());
            }
            const auto answer = ZKJSONRPCResponse::create(request->parameters(), std::nullopt, request->aId());
            client->receiveResponse(response(*answer->JSONRPCMessage()));
        }
    });

    for (int i = 0; i < kRequests; ++i) {
        plat::Value params(Json::arrayValue);
        params.append(i);
        client->newRequest(
            "common.request_stream", params,
            [&](const std::shared_ptr<ZKJSONRPCRequest>& r) {
                const int64_t aID = r->aId()->asInt64();
                {
                    std::lock_guard guard(outstandingLock);
                    EXPECT_TRUE(aID >= 0 && aID < 65535) << aID;
                    EXPECT_TRUE(outstanding.insert(aID).second) << "id in use: " << aID;
                }
                wire.push(*r->JSONRPCMessage());
            },
            [&, i](const std::shared_ptr<ZKJSONRPCResponse>& resp, const std::shared_ptr<ZKJSONRPCRequest>& r) {
                if (resp->result() != r->parameters() || (*resp->result())[0].asInt() != i) {
                    ++mismatched;
                }
                ++answered;
            });
    }
    receiver.join();

    EXPECT_EQ(answered, kRequests);
    EXPECT_EQ(mismatched, 0);
    EXPECT_TRUE(client->pendingRequests().empty());
}
