/*
 * Plays a display device over JSON-RPC: a posted message is parsed, logged, held or failed as the
 * test has set, and then acted on before its reply is built. Acting means starting or stopping the
 * MJPEG pull, connecting a paced reader, or fetching a URL on a separate thread. FakeScreenBox is
 * the test's handle; the state lives in Box, which server connections reach through weak pointers.
 * Server, worker and test threads share that state under m_lock, which is let go before network
 * work. Box must be owned by a shared_ptr before start() runs, and stop() joins the fetch threads.
 */
#include "tests/support/peers/FakeScreenBox.h"

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/URL.h"
#include "platform/http/HttpConnection.h"
#include "platform/http/HttpServer.h"
#include "tests/support/peers/BlockingHttp.h"
#include "tests/support/peers/MjpegPull.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace support {

using namespace blocking;

// Owned by shared_ptr because start() needs weak_from_this(), which yields nothing usable inside a
// constructor.
class FakeScreenBox::Box : public std::enable_shared_from_this<Box> {
public:
    ~Box() { stop(); }

    void start(const std::string& bindAddress) {
        m_address = bindAddress;
        // Made before the server starts, since a "display" may arrive as soon as the port is open.
        m_pull = std::make_unique<MjpegPull>(bindAddress);
        std::weak_ptr<Box> weak = weak_from_this();
        m_server = plat::http::HttpServer::create([weak] { return std::make_shared<Connection>(weak); });
        m_server->setBindAddress(bindAddress);
        m_server->start();
    }

    // Runs twice in the normal course, from ~FakeScreenBox and again from ~Box; by the second time
    // the threads have been moved out, so none is joined twice.
    void stop() {
        {
            std::lock_guard lock(m_lock);
            // Set under m_lock so that startThread() adds nothing after the threads are taken
            // below.
            m_stopping = true;
        }
        // Wakes answers held as Silent, which could otherwise wait out their 60 seconds.
        m_released.notify_all();
        if (m_server) {
            m_server->stop();
        }
        if (m_pull) {
            m_pull->stop();
        }
        // The threads are joined without m_lock, because fetch() takes it to store its result and
        // would deadlock with a join made under it.
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_lock);
            threads = std::move(m_threads);
        }
        for (auto& thread : threads) {
            thread.join();
        }
    }

    class Connection : public plat::http::HttpConnection {
    public:
        explicit Connection(std::weak_ptr<Box> box) : m_box(std::move(box)) {}
        bool supportsMethod(const std::string& method, const std::string&) override { return method == "POST"; }
        std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string&, const std::string&) override {
            // The locked pointer keeps the box alive until the answer is made; once the box is
            // gone there is no response.
            auto box = m_box.lock();
            return box ? box->answer(request()) : nullptr;
        }

    private:
        std::weak_ptr<Box> m_box;
    };

    // Malformed JSON, a non-object or a missing method name gets 400 and is not logged. Otherwise
    // the order is log, wait, fail or act, reply, so a test can see a message while its answer is
    // still held.
    std::shared_ptr<plat::http::HttpResponse> answer(const plat::http::HttpRequest& request) {
        auto json = plat::parseJson(request.body, true);
        if (!json || !json->isObject() || !(*json)["method"].isString()) {
            return plat::http::HttpResponse::data({}, 400);
        }
        Message message{
            (*json)["method"].asString(), (*json)["params"], std::nullopt, request.header("Content-Type").value_or(""),
            request.bodyString(),         plat::Clock::now()};
        // Tested by membership, not by value: "id": null still counts as a request and gets a
        // reply with a null id, while no id at all makes a notification.
        if (json->isMember("id")) {
            message.id = (*json)["id"];
        }
        Answer how;
        {
            std::unique_lock lock(m_lock);
            // Stored before the answer is chosen, so even a "play" that then fails with 500
            // changes where notify() posts.
            if (message.method == "play" && message.params.isObject() && message.params["callback"].isString()) {
                m_callback = message.params["callback"].asString();
            }
            m_messages.push_back(message);
            how = answerFor(message.method);
            if (how == Answer::Silent) {
                // Waits for the counter to move from the value seen here. With m_releases at 0, a
                // release makes it 1 and ends this wait; a message arriving later remembers 1 and
                // waits for 2.
                auto generation = m_releases;
                m_released.wait_for(lock, std::chrono::seconds(60),
                                    [&] { return m_stopping || m_releases != generation; });
                // Looked up again because the test may have changed it during the wait. A method
                // still set to Silent is answered normally, or the release would have no effect.
                how = answerFor(message.method) == Answer::Fail ? Answer::Fail : Answer::Normal;
            }
        }
        // Returns before act(), so a failed "display" starts no pull and a failed "play" fetches
        // nothing.
        if (how == Answer::Fail) {
            return plat::http::HttpResponse::data({}, 500);
        }
        // Called without m_lock, since act() and its helpers take that non-recursive mutex
        // themselves.
        act(message);
        if (!message.id) {
            return plat::http::HttpResponse::data({});
        }
        plat::Value answer(Json::objectValue);
        answer["jsonrpc"] = "2.0";
        answer["result"] = "OK";
        answer["id"] = *message.id;
        auto text = plat::writeJson(answer);
        return plat::http::HttpResponse::data(plat::Data(text.begin(), text.end()), 200,
                                              {{"Content-Type", "application/json"}});
    }

    // Under m_lock.
    Answer answerFor(const std::string& method) const {
        // A setting for the one method wins over the general one.
        auto found = m_answers.find(method);
        return found == m_answers.end() ? m_answer : found->second;
    }

    void act(const Message& message) {
        const auto url = message.params.isObject() && message.params["url"].isString()
                             ? message.params["url"].asString()
                             : std::string();
        if (message.method == "display") {
            // Copied out so that the lock is free again when pace() takes it.
            std::optional<int> paced;
            {
                std::lock_guard lock(m_lock);
                paced = m_pacedBuffer;
            }
            if (paced) {
                pace(url, *paced);
                return;
            }
            m_pull->start(url);
        } else if (message.method == "stop_display") {
            // Ends only the ordinary pull; a paced reader stays until another paced "display"
            // replaces it.
            m_pull->stop();
        } else if (message.method == "play") {
            startThread([this, url] { fetch(url); });
        }
    }

    // The check and the insertion share one lock with stop(), so a thread is either joined there
    // or never started.
    void startThread(std::function<void()> work) {
        std::lock_guard lock(m_lock);
        if (!m_stopping) {
            m_threads.emplace_back(std::move(work));
        }
    }

    void pace(const std::string& url, int receiveBuffer) {
        auto target = targetOf(url);
        if (!target) {
            return;
        }
        // Built before locking, so connecting does not hold up messages or the test's getters. A
        // test that still holds the previous reader keeps it alive after the replacement.
        auto reader =
            std::make_shared<PacedMjpegReader>(target->host, target->port, target->path, receiveBuffer, m_address);
        std::lock_guard lock(m_lock);
        m_pacedReader = std::move(reader);
    }

    // Stores a Fetch even when the URL can't be used or the connection fails; its status then
    // stays 0 and its body empty, so a test can wait on the number of fetches.
    void fetch(const std::string& url) {
        Fetch result;
        result.url = url;
        {
            std::lock_guard lock(m_lock);
            // Read when the fetch begins, so changing the range later leaves this one alone.
            result.range = m_range;
        }
        auto target = targetOf(url);
        int fd = target ? connectTo(target->host, target->port, "") : -1;
        if (fd >= 0) {
            // The answer is read until the peer closes, hence "Connection: close"; a kept-alive
            // connection would not mark the end.
            sendAll(fd, "GET " + target->path + " HTTP/1.1\r\nHost: " + target->host + "\r\nRange: " + result.range +
                            "\r\nConnection: close\r\n\r\n");
            auto answer = readUntilClosed(fd, 30.0);
            ::close(fd);
            auto end = answer.find("\r\n\r\n");
            result.status = statusOf(answer);
            // For "HTTP/1.1 200 OK\r\n\r\nab" the blank line is found at 15, so the head is the
            // first 15 characters and the body starts at 19. With no blank line the whole answer
            // becomes the head.
            result.head = answer.substr(0, end);
            if (end != std::string::npos) {
                result.body.assign(answer.begin() + long(end + 4), answer.end());
            }
        }
        std::lock_guard lock(m_lock);
        m_fetches.push_back(std::move(result));
    }

    // Works on a copy of the callback and blocks the caller without holding m_lock, so the box can
    // go on answering messages while the callback is handled.
    int notify(const std::string& method, const plat::Value& params, const std::string& fromAddress) {
        std::string callback;
        {
            std::lock_guard lock(m_lock);
            callback = m_callback;
        }
        auto target = targetOf(callback);
        int fd = target ? connectTo(target->host, target->port, fromAddress) : -1;
        if (fd < 0) {
            return 0;
        }
        // Carries no "id", which makes it a JSON-RPC notification.
        plat::Value message(Json::objectValue);
        message["jsonrpc"] = "2.0";
        message["method"] = method;
        message["params"] = params;
        auto body = plat::writeJson(message);
        sendAll(fd, "POST " + target->path + " HTTP/1.1\r\nHost: " + target->host +
                        "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
        auto answer = readUntilClosed(fd, 10.0);
        ::close(fd);
        return statusOf(answer);
    }

    std::shared_ptr<plat::http::HttpServer> m_server;
    std::string m_address;      // the box's own: it listens there and pulls from there
    mutable std::mutex m_lock;  // guards everything below but the atomics
    // Waited on with m_lock; signalled by releaseSilent() and stop().
    std::condition_variable m_released;
    bool m_stopping = false;
    // Counts releases, so that one release frees those waiting now but not those that come later.
    uint64_t m_releases = 0;
    Answer m_answer = Answer::Normal;
    // Exceptions to m_answer by method name; setting the general answer clears them.
    std::map<std::string, Answer> m_answers;
    std::vector<Message> m_messages;
    std::string m_range = "bytes=0-";
    std::vector<Fetch> m_fetches;
    std::string m_callback;
    std::vector<std::thread> m_threads;
    std::unique_ptr<MjpegPull> m_pull;  // the box's screen
    // While empty, "display" uses m_pull.
    std::optional<int> m_pacedBuffer;
    std::shared_ptr<PacedMjpegReader> m_pacedReader;
};

FakeScreenBox::FakeScreenBox(std::string address) : m_address(std::move(address)), m_box(std::make_shared<Box>()) {
    m_box->start(m_address);
}

// Stops explicitly because a connection in the middle of an answer may hold a share of the box, in
// which case dropping m_box would not run ~Box here.
FakeScreenBox::~FakeScreenBox() {
    m_box->stop();
}

uint16_t FakeScreenBox::port() const {
    return m_box->m_server->listeningPort();
}

std::vector<FakeScreenBox::Message> FakeScreenBox::messages() const {
    std::lock_guard lock(m_box->m_lock);
    return m_box->m_messages;
}

std::vector<FakeScreenBox::Message> FakeScreenBox::messagesNamed(const std::string& method) const {
    auto all = messages();
    std::erase_if(all, [&](const Message& message) { return message.method != method; });
    return all;
}

bool FakeScreenBox::waitFor(const std::function<bool()>& condition, double realSeconds) const {
    return plat::testing::waitUntil(condition, realSeconds);
}

// Counts from the start of the log, not from the call: messages already received count, and more
// than `count` also satisfies it.
bool FakeScreenBox::waitForMessages(const std::string& method, size_t count, double realSeconds) const {
    return waitFor([&] { return messagesNamed(method).size() >= count; }, realSeconds);
}

// Does not wake answers already held; they see the new setting once released.
void FakeScreenBox::setAnswer(Answer answer) {
    std::lock_guard lock(m_box->m_lock);
    m_box->m_answer = answer;
    m_box->m_answers.clear();
}

void FakeScreenBox::setAnswer(const std::string& method, Answer answer) {
    std::lock_guard lock(m_box->m_lock);
    m_box->m_answers[method] = answer;
}

void FakeScreenBox::releaseSilent() {
    {
        std::lock_guard lock(m_box->m_lock);
        // Changed under the lock so that a waiter can't miss it between checking its condition and
        // going to sleep.
        ++m_box->m_releases;
    }
    m_box->m_released.notify_all();
}

// MjpegPull guards its frames with its own mutex, so m_lock is not needed here.
std::vector<plat::Data> FakeScreenBox::frames() const {
    return m_box->m_pull->frames();
}

size_t FakeScreenBox::frameCount() const {
    return m_box->m_pull->frameCount();
}

void FakeScreenBox::setKeepFrames(bool keep) {
    m_box->m_pull->setKeepFrames(keep);
}

bool FakeScreenBox::isPulling() const {
    return m_box->m_pull->isPulling();
}

void FakeScreenBox::setPacedPull(int receiveBuffer) {
    std::lock_guard lock(m_box->m_lock);
    m_box->m_pacedBuffer = receiveBuffer;
}

std::shared_ptr<PacedMjpegReader> FakeScreenBox::pacedReader() const {
    std::lock_guard lock(m_box->m_lock);
    return m_box->m_pacedReader;
}

void FakeScreenBox::setFetchRange(std::string range) {
    std::lock_guard lock(m_box->m_lock);
    m_box->m_range = std::move(range);
}

std::vector<FakeScreenBox::Fetch> FakeScreenBox::fetches() const {
    std::lock_guard lock(m_box->m_lock);
    return m_box->m_fetches;
}

int FakeScreenBox::notify(const std::string& method, const plat::Value& params, const std::string& fromAddress) {
    return m_box->notify(method, params, fromAddress);
}

}  // namespace support
