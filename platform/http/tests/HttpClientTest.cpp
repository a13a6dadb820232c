// The client against the project's own server on loopback: content types, multipart uploads
// checked with Python's email parser, forms and headers, errors and time-outs.

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpError.h"
#include "platform/http/HttpServer.h"
#include "tests/support/Bytes.h"
#include "tests/support/SilentTcpPeer.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/ThreadSwitches.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using plat::http::HttpClient;
using plat::http::HttpClientRequest;
using plat::http::HttpConnection;
using plat::http::HttpErrorCode;
using plat::http::HttpRequest;
using plat::http::HttpResponse;
using plat::http::HttpResult;
using plat::http::HttpServer;
using plat::http::ResponseKind;
using plat::testing::waitUntil;

// Answers every GET and POST with `answer` labelled `contentType` (status 404 for "/missing"), and
// keeps the last request.
struct AnsweringServer {
    // The factory captures `this`, and every connection it makes keeps a reference back to this
    // struct, so the struct has to outlive the connections. The mutex member makes it
    // non-copyable, which keeps the captured pointer valid. url() reads the listening port from
    // the server, so it is useful only once start() has succeeded here.
    AnsweringServer(std::string answer, std::string contentType) {
        server = HttpServer::create(
            [this, answer, contentType] { return std::make_shared<Connection>(*this, answer, contentType); });
        server->setBindAddress("127.0.0.1");
        EXPECT_EQ(server->start(), std::nullopt);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server->listeningPort()) + path;
    }
    // Returns a copy taken under the lock, because responseFor() can store the next request while
    // a test is still examining this one. A copy taken earlier does not follow later requests:
    // call last() again after each send.
    HttpRequest last() {
        std::lock_guard lock(mutex);
        return request;
    }

    class Connection : public HttpConnection {
    public:
        Connection(AnsweringServer& owner, std::string answer, std::string type)
            : m_owner(owner), m_answer(std::move(answer)), m_type(std::move(type)) {}
        bool supportsMethod(const std::string& method, const std::string&) override {
            return method == "GET" || method == "POST";
        }
        std::shared_ptr<HttpResponse> responseFor(const std::string&, const std::string& uri) override {
            std::lock_guard lock(m_owner.mutex);
            m_owner.request = request();
            // The comparison is with the whole URI, so "/missing?x=1" would get 200. A 404 carries
            // the same body and content type as a 200, which leaves the status as the only
            // difference between the two.
            return HttpResponse::data(support::bytesOf(m_answer), uri == "/missing" ? 404 : 200,
                                      {{"Content-Type", m_type}});
        }

    private:
        AnsweringServer& m_owner;
        std::string m_answer;
        std::string m_type;
    };

    std::mutex mutex;
    HttpRequest request;
    // Declared last so that this reference to the server is dropped first, while the mutex and the
    // request its connections use still exist.
    std::shared_ptr<HttpServer> server;
};

// Turns the callback into a return value. The callback writes to this frame's locals by reference,
// so the function waits for it before returning. With no answer in time it records a test failure
// and returns a default HttpResult, so callers still get an object to inspect. `queueLabel`, if
// given, receives the label of the queue the callback ran on.
HttpResult sendAndWait(HttpClientRequest request, std::string* queueLabel = nullptr) {
    std::optional<HttpResult> result;
    HttpClient::send(std::move(request), [&](const HttpResult& answer) {
        result = answer;
        if (queueLabel) {
            *queueLabel = plat::DispatchQueue::currentLabel();
        }
    });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(HttpResult{});
}

// Gives 0 for a result without an error, so a request that succeeds unexpectedly shows up as a
// mismatch in EXPECT_EQ instead of dereferencing an empty error.
long codeOf(const HttpResult& result) {
    return result.error ? result.error->code : 0;
}

// The body is valid JSON and the status is 200, so the label alone causes the refusal. The error
// still reports that status in its userInfo, and the callback arrives on the main queue for
// failure and success alike.
TEST(HttpClient, JsonLabelledHtmlIsRefusedUntilAccepted) {
    AnsweringServer server(R"({"result":42})", "text/html; charset=utf-8");
    auto request = HttpClientRequest::get(server.url("/rpc"), ResponseKind::Json);

    std::string label;
    auto refused = sendAndWait(request, &label);
    EXPECT_EQ(codeOf(refused), long(HttpErrorCode::BadContentType));
    EXPECT_EQ(refused.error->userInfo["status"].asInt(), 200);
    EXPECT_EQ(label, "main");

    // The accepted name has no parameters while the server sends "text/html; charset=utf-8", so
    // success also shows that the charset is left out of the match. The first send got its own
    // copy of the request and is unaffected.
    request.acceptContentType("text/html");
    auto accepted = sendAndWait(request, &label);
    ASSERT_TRUE(accepted.ok()) << accepted.error->localizedDescription;
    EXPECT_EQ(accepted.response.json["result"].asInt(), 42);
    EXPECT_EQ(label, "main");

    auto narrowed = HttpClientRequest::get(server.url("/rpc"));
    narrowed.setAcceptedContentTypes({"image/png"});
    EXPECT_EQ(codeOf(sendAndWait(narrowed)), long(HttpErrorCode::BadContentType));
}

TEST(HttpClient, FailuresSayWhatFailed) {
    AnsweringServer server("not json", "application/json");
    int closed = ::socket(AF_INET, SOCK_STREAM, 0);  // bound, never listening: connections are refused
    // The port stays 0, so bind() picks a free one and getsockname() writes it back in network
    // byte order. Hence the ntohs() below: port 8080 is stored as bytes 1F 90, which a
    // little-endian machine would read as 36895. The descriptor stays open until the end of the
    // test to keep the port taken.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(closed, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length);

    struct Case {
        std::string name;
        HttpClientRequest request;
        HttpErrorCode code;
    };
    // Each row fails at a different stage. The "not JSON" answer has the right content type and
    // status 200, so it gets as far as parsing before it fails.
    const Case cases[] = {
        {"status", HttpClientRequest::get(server.url("/missing")), HttpErrorCode::BadStatus},
        {"not JSON", HttpClientRequest::get(server.url("/"), ResponseKind::Json), HttpErrorCode::BadBody},
        {"refused", HttpClientRequest::get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"),
         HttpErrorCode::Transport},
        {"not http", HttpClientRequest::get("file:///etc/hostname"), HttpErrorCode::BadRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codeOf(sendAndWait(c.request)), long(c.code));
    }
    auto widened = HttpClientRequest::get(server.url("/missing"));
    // Same URL as the "status" row, but 404 now lies within the accepted range, so the result
    // counts as a success.
    widened.maxStatus = 499;
    EXPECT_TRUE(sendAndWait(widened).ok());
    ::close(closed);
}

TEST(HttpClient, SilentServerTimesOutAndCancelEnds) {
    // Set up before the request is sent, so that its 10-second time-out runs on this clock: 9.9
    // seconds must bring no answer, and the further 0.1 reaches the limit.
    plat::testing::ManualClock clock;
    SilentTcpPeer peer;
    auto request = HttpClientRequest::get(peer.url());
    request.timeout = 10.0;

    std::optional<HttpResult> result;
    HttpClient::send(request, [&](const HttpResult& answer) { result = answer; });
    clock.advance(9.9);
    EXPECT_FALSE(waitUntil([&] { return result.has_value(); }, 0.1));
    clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(codeOf(*result), long(HttpErrorCode::Timeout));

    std::optional<HttpResult> cancelled;
    // Cancelling still delivers a result, with its own code. The manual clock stands still
    // meanwhile, so the time-out cannot be what ends this request.
    auto task = HttpClient::send(request, [&](const HttpResult& answer) { cancelled = answer; });
    task->cancel();
    ASSERT_TRUE(waitUntil([&] { return cancelled.has_value(); }));
    EXPECT_EQ(codeOf(*cancelled), long(HttpErrorCode::Cancelled));
    clock.advance(20.0);  // the time-out of a finished request does nothing
}

// With no transfer the client's thread sleeps until a request comes, and then serves it at once;
// the time-outs of a request answered already wake nothing when they would have fallen due.
TEST(HttpClient, AnIdleClientSleepsUntilTheNextRequest) {
    AnsweringServer server("{}", "application/json");
    auto answered = HttpClientRequest::get(server.url("/"));
    // Both limits, 0.5 and 1.0 seconds, fall within the 1.5-second sleep below, so a timer left
    // over from this request would show up as an extra thread switch.
    answered.connectTimeout = 0.5;
    answered.timeout = 1.0;
    ASSERT_TRUE(sendAndWait(answered).ok());
    // The answer is handed over before the thread goes back to sleep: count from once it is asleep.
    const long before = support::settledSwitchesOfThread("plat.curl");
    // Without this check, two equal negative counts would satisfy the comparison below with
    // nothing measured.
    ASSERT_GE(before, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(support::switchesOfThread("plat.curl"), before) << "the idle client woke";
    // A client left asleep would serve it only after its idle wait of a day: a bound of seconds
    // tells the two apart, also while a busy machine delays the client's and the server's threads.
    const double start = plat::Clock::realNow();
    EXPECT_TRUE(sendAndWait(HttpClientRequest::get(server.url("/"))).ok());
    EXPECT_LT(plat::Clock::realNow() - start, 5.0);
}

TEST(HttpClient, MultipartUploadArrivesExactAndParses) {
    TestHome home;
    AnsweringServer server("{}", "application/json");
    // 3 << 20 is 3,145,728 bytes.
    auto bytes = support::randomBytes(3 << 20, 11);
    auto file = home.path() / "photo.jpg";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // upload reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

    // The first part carries its bytes inline and the second names a file to read. The caption has
    // neither file name nor type, which the parser reports as None and text/plain.
    auto request = HttpClientRequest::postMultipart(
        server.url("/upload"),
        {{"caption", "", "", support::bytesOf("a day out"), {}}, {"file", "holiday.jpg", "image/jpeg", {}, file}});
    auto result = HttpClient::sendSynchronously(request);
    ASSERT_TRUE(result.ok()) << result.error->localizedDescription;

    // No "Expect: 100-continue", which would stall every upload waiting for an answer.
    auto received = server.last();
    EXPECT_FALSE(received.header("Expect"));
    auto message = home.path() / "message.eml";
    // Rebuilds a mail message from the upload: the received Content-Type holds the boundary the
    // parser needs, and the blank line ends the headers. Closing the stream flushes it before
    // Python opens the file.
    std::ofstream out(message, std::ios::binary);
    out << "Content-Type: " << received.header("Content-Type").value_or("") << "\r\n\r\n";
    out.write(reinterpret_cast<const char*>(received.body.data()), long(received.body.size()));
    out.close();

    const std::string script = R"(
import email, email.policy, hashlib, sys
# From bytes: reading from a file object would translate line endings inside the binary part.
message = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)
for part in message.iter_parts():
    body = part.get_payload(decode=True)
    print(part.get_param('name', header='content-disposition'), part.get_filename(), part.get_content_type(),
          len(body), hashlib.sha256(body).hexdigest())
)";
    auto parsed = support::runProcess({"python3", "-c", script, message.string()});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err;
    // sha256sum prints the digest and then the file name; 256 bits make 64 hex digits.
    auto digest = support::runProcess({"sha256sum", file.string()}).out.substr(0, 64);
    EXPECT_EQ(parsed.out, "caption None text/plain 9 " +
                              support::runProcess({"sha256sum"}, "a day out").out.substr(0, 64) + "\n" +
                              "file holiday.jpg image/jpeg " + std::to_string(bytes.size()) + " " + digest + "\n");
}

TEST(HttpClient, FormsJsonAndHeadersAreSentAsGiven) {
    AnsweringServer server("{}", "application/json");
    // The expected body shows the encoding: a space becomes %20 and not "+", "&" becomes %26 so it
    // cannot split the pair, and "é" goes out as its two UTF-8 bytes, C3 A9.
    auto form = HttpClientRequest::postForm(server.url("/form"), {{"name", "a b&c"}, {"x", "é"}});
    form.userAgent = "LumoJSONRPC/1.0";
    form.headers = {{"X-Session", "7"}};
    ASSERT_TRUE(HttpClient::sendSynchronously(form).ok());
    auto received = server.last();
    EXPECT_EQ(received.bodyString(), "name=a%20b%26c&x=%C3%A9");
    EXPECT_EQ(received.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received.header("User-Agent"), "LumoJSONRPC/1.0");
    EXPECT_EQ(received.header("X-Session"), "7");

    plat::Value call;
    call["jsonrpc"] = "2.0";
    call["method"] = "ping";
    ASSERT_TRUE(HttpClient::sendSynchronously(HttpClientRequest::postJson(server.url("/jsonrpc"), call)).ok());
    received = server.last();
    EXPECT_EQ(received.header("Content-Type"), "application/json");
    // Parses the body instead of comparing text, so key order and spacing do not matter; an
    // unparsable body falls back to an empty Value and fails the comparison.
    EXPECT_EQ(plat::parseJson(received.body).value_or(plat::Value())["method"].asString(), "ping");
}

}  // namespace
