/*
 * Serves one TCP connection as a state machine: it reads a request's header, lets the
 * HttpConnection judge it and take its body, writes the answer, then starts over or closes. Socket
 * work runs on the I/O thread and hooks take their turn on the connection queue; a request goes on
 * only when its hook's continuation is back on the I/O thread. The kinds of answer have their own
 * write paths, which lead to finishResponse() or closeGracefully(). end() is the single exit, and
 * completion handlers check m_isEnded because they may arrive after it.
 */
#include "platform/http/HttpSession.h"

#include "platform/core/Clock.h"
#include "platform/http/ByteRange.h"
#include "platform/http/HttpServer.h"
#include "platform/net/IoService.h"
#include "platform/net/SocketError.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/status.hpp>

#include <fcntl.h>
#include <pthread.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

namespace plat::http::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

constexpr size_t kReadSize = 16 * 1024;
// Room for decoded body bytes, and so the largest piece processBodyData() receives at once.
constexpr size_t kChunkSize = 64 * 1024;
// Used by the buffered fallback, not by sendfile().
constexpr size_t kFileChunkSize = 256 * 1024;
// 4 MiB: the bytes sent before the thread is given up, and also the cap on one sendfile() call.
constexpr uint64_t kFileTurn = 4 << 20;
constexpr uint64_t kFileWithHead = 64 * 1024;  // up to this, a file goes out in its header's segment
// Bounds the whole header, beside the limit scanLines() puts on a single line.
constexpr uint32_t kHeaderLimit = 64 * 1024;
constexpr double kLingerSeconds = 2.0;
constexpr double kTimerSlack = 1e-6;  // a re-scheduled event may land a rounding short of its mark
constexpr size_t kMaxDrained = 64 << 20;

Error errorFrom(const boost::system::error_code& error) {
    // A reset is a system error too, so it has to be tested before the branch that passes errno
    // values on.
    if (error == asio::error::eof || error == asio::error::connection_reset) {
        return net::socketError(net::SocketErrorCode::ClosedByPeer);
    }
    if (error.category() == boost::system::system_category()) {
        return net::posixError(error.value());
    }
    return net::socketError(net::SocketErrorCode::Other);
}

std::string httpDate() {
    std::time_t now = std::time_t(Clock::wallNow());
    std::tm parts{};
    // The reentrant form, as gmtime() would share one static buffer between threads.
    gmtime_r(&now, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

}  // namespace

// The caller's end of a stream. Writes and closes are posted to the I/O thread, and the session is
// held weakly, so a writer kept after the connection is gone does not keep the session alive.
class StreamWriter : public HttpStreamWriter {
public:
    explicit StreamWriter(std::weak_ptr<HttpSession> session) : m_session(std::move(session)) {}

    bool write(Data bytes) override {
        if (m_closed) {
            return false;
        }
        // Counted before the post: otherwise sent() could subtract first and wrap the unsigned
        // counter.
        m_pending += bytes.size();
        asio::post(IoService::shared().context(), [session = m_session, bytes = std::move(bytes)]() mutable {
            if (auto live = session.lock()) {
                live->streamWrite(std::move(bytes));
            }
        });
        // True means the bytes were handed on for sending, not that the peer has them.
        return true;
    }
    void close() override {
        asio::post(IoService::shared().context(), [session = m_session] {
            if (auto live = session.lock()) {
                live->streamClose();
            }
        });
    }
    bool isClosed() const override { return m_closed; }
    size_t pendingBytes() const override { return m_pending; }

    // Called once a write is complete, so pendingBytes() lets a caller pace itself by what is
    // still unsent.
    void sent(size_t bytes) { m_pending -= bytes; }
    void markClosed() { m_closed = true; }

private:
    std::weak_ptr<HttpSession> m_session;
    std::atomic<bool> m_closed{false};
    std::atomic<size_t> m_pending{0};
};

// The server's side of a deferred answer: the first response handed over is written; when the last
// copy goes unanswered, 404 is.
class DeferredAnswer {
public:
    explicit DeferredAnswer(std::weak_ptr<HttpSession> session) : m_session(std::move(session)) {}
    ~DeferredAnswer() { answer(nullptr); }
    DeferredAnswer(const DeferredAnswer&) = delete;
    DeferredAnswer& operator=(const DeferredAnswer&) = delete;

    void answer(std::shared_ptr<HttpResponse> response) {
        // The exchange tests and marks in one step, so of two threads answering at once exactly
        // one goes on. The destructor's own call ends here when an answer was given.
        if (m_answered.exchange(true)) {
            return;
        }
        asio::post(IoService::shared().context(), [session = m_session, response = std::move(response)]() mutable {
            if (auto live = session.lock()) {
                live->deferredAnswer(std::move(response));
            }
        });
    }

private:
    std::weak_ptr<HttpSession> m_session;
    std::atomic<bool> m_answered{false};
};

HttpSession::HttpSession(asio::ip::tcp::socket socket, std::shared_ptr<HttpConnection> connection, DispatchQueue queue,
                         Limits limits, Ended ended)
    : m_socket(std::move(socket)),
      m_connection(std::move(connection)),
      m_queue(std::move(queue)),
      m_limits(std::move(limits)),
      m_ended(std::move(ended)) {
    boost::system::error_code error;
    // Answers go out whole: the last piece of one does not wait for the peer's acknowledgement.
    m_socket.set_option(asio::ip::tcp::no_delay(true), error);
    auto peer = m_socket.remote_endpoint(error);
    // A peer that is already gone leaves host and port as they were; the first read or write then
    // reports the failure.
    if (!error) {
        auto address = peer.address();
        if (address.is_v6() && address.to_v6().is_v4_mapped()) {
            address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
        }
        m_connection->m_peerHost = address.to_string();
        m_connection->m_peerPort = peer.port();
    }
    // The connection's peer and root are filled in here, before a hook can run on its queue.
    m_connection->m_documentRoot = m_limits.documentRoot;
}

// Puts bytes read elsewhere at the front of the input, as if they had come from the socket. It has
// to run before start().
void HttpSession::preload(const Data& bytes) {
    if (bytes.empty()) {
        return;
    }
    auto space = m_in.prepare(bytes.size());
    std::memcpy(space.data(), bytes.data(), bytes.size());
    m_in.commit(bytes.size());
}

void HttpSession::armFirstRequest() {
    armTimeout(m_connection->readHeaderTimeout());
}

// A write's completion: on to `next`, or the end of the connection on an error.
auto HttpSession::whenWritten(void (HttpSession::*next)()) {
    // The shared_ptr in the handler keeps the session alive until the write completes.
    return [self = shared_from_this(), next](const boost::system::error_code& error, size_t) {
        if (self->m_isEnded) {
            return;
        }
        if (error) {
            self->end(errorFrom(error));
        } else {
            ((*self).*next)();
        }
    };
}

void HttpSession::start() {
    // True says that armFirstRequest() has already set the time-out, so it is not started afresh.
    startRequest(true);
}

void HttpSession::stop() {
    // No error is passed, so didClose() sees an ordinary end.
    end(std::nullopt);
}

// Runs the hook on the connection queue and `then` back on the I/O thread. The block holds the
// session, which is why hooks may capture a bare `this`; the request waits meanwhile, so they may
// use its members without a lock.
void HttpSession::onQueue(std::function<void(HttpConnection&)> hook, std::function<void()> then) {
    m_queue.async([self = shared_from_this(), hook = std::move(hook), then = std::move(then)]() mutable {
        hook(*self->m_connection);
        self->resume(std::move(then));
    });
}

// An idle connection queue is held from the I/O thread for quick hooks, which spares the two thread
// hand-overs of a visit; a busy one, or hooks that may wait, get the hook in turn.
void HttpSession::onQueueOrHere(std::function<void(HttpConnection&)> hook, std::function<void()> then) {
    // The hook is captured by reference, so it is still whole for the queued path when trySync()
    // declines.
    if (m_connection->hasQuickHooks() && m_queue.trySync([this, &hook] { hook(*m_connection); })) {
        resume(std::move(then));
    } else {
        onQueue(std::move(hook), std::move(then));
    }
}

// On to `then` on the I/O thread, from the top of its loop, unless the session has ended.
void HttpSession::resume(std::function<void()> then) {
    // Posted instead of called: a short file can be sent without waiting and lead straight to the
    // next buffered request, so direct calls would nest deeper with every request.
    asio::post(IoService::shared().context(), [self = shared_from_this(), then = std::move(then)] {
        if (!self->m_isEnded) {
            then();
        }
    });
}

// Resets what belongs to one request. The input buffer is left alone, as it may already hold the
// next request of a peer that does not wait for answers.
void HttpSession::startRequest(bool armed) {
    m_state = State::Header;
    // A parser handles one message, so each request gets a new one.
    m_parser.emplace();
    m_parser->header_limit(kHeaderLimit);
    m_parser->body_limit(m_limits.bodyLimit);
    m_scanned = 0;
    m_lineLength = 0;
    m_firstLineSeen = false;
    m_headerEndSeen = false;
    if (!armed) {
        armTimeout(m_connection->readHeaderTimeout());
    }
    // Parses before reading: the buffered bytes may be a whole request, after which the peer sends
    // nothing more.
    parseHeader();
}

// One time-out at a time: a later deadline moves the mark and the waiting event looks again when it
// fires, so a request costs no event of its own. Only an earlier deadline schedules another.
void HttpSession::armTimeout(double seconds) {
    // A negative time-out means none.
    m_timeoutDeadline = seconds < 0 ? kNever : Clock::now() + seconds;
    if (m_timeoutDeadline < m_timerDue) {
        scheduleTimer(m_timeoutDeadline);
    }
}

void HttpSession::disarmTimeout() {
    // The event already scheduled stays; when it fires it finds no deadline and does nothing.
    m_timeoutDeadline = kNever;
}

void HttpSession::scheduleTimer(double due) {
    m_timerDue = due;
    // Weak, so a waiting event does not hold an ended session in memory.
    std::weak_ptr<HttpSession> weak = shared_from_this();
    DispatchQueue::global().after(due - Clock::now(), [weak, due] {
        asio::post(IoService::shared().context(), [weak, due] {
            if (auto self = weak.lock()) {
                self->timerFired(due);
            }
        });
    });
}

void HttpSession::timerFired(double due) {
    // `due` tells the events apart: one that was overtaken by an earlier deadline must not clear
    // the mark of another still waiting.
    if (due == m_timerDue) {
        m_timerDue = kNever;
    }
    if (m_isEnded || m_timeoutDeadline == kNever) {
        return;
    }
    // With an event due at 30 and the deadline since moved to 42, 12 seconds remain, so another
    // event is set for 42, unless one is already waiting for then or sooner.
    if (m_timeoutDeadline - Clock::now() > kTimerSlack) {
        if (m_timeoutDeadline < m_timerDue) {
            scheduleTimer(m_timeoutDeadline);
        }
        return;
    }
    m_timeoutDeadline = kNever;
    // A header that comes too slowly is an error, while running out of time in the final drain is
    // a normal end. The other states have no effect here.
    if (m_state == State::Header) {
        end(net::socketError(net::SocketErrorCode::ReadTimeout));
    } else if (m_state == State::Draining) {
        end(std::nullopt);
    }
}

void HttpSession::readMore() {
    m_socket.async_read_some(m_in.prepare(kReadSize),
                             [self = shared_from_this()](const boost::system::error_code& error, size_t count) {
                                 if (self->m_isEnded) {
                                     return;
                                 }
                                 if (error) {
                                     self->end(errorFrom(error));
                                     return;
                                 }
                                 self->m_in.commit(count);
                                 // Outside the header state, it was readBody() that asked for more
                                 // bytes.
                                 if (self->m_state == State::Header) {
                                     self->parseHeader();
                                 } else {
                                     self->readBody();
                                 }
                             });
}

// Checks the header lines that arrived since the last look, up to the empty line that ends the
// header (what follows is body); false when one is too long.
bool HttpSession::scanLines() {
    auto bytes = static_cast<const char*>(m_in.data().data());
    // m_scanned keeps its place between calls, so no byte is counted twice however the header is
    // split over reads.
    for (; m_scanned < m_in.size() && !m_headerEndSeen; ++m_scanned) {
        if (bytes[m_scanned] != '\n') {
            // A carriage return does not count: a line of 8190 other characters passes, and one
            // more fails.
            if (bytes[m_scanned] != '\r' && ++m_lineLength > HttpServer::kMaxHeaderLine) {
                return false;
            }
            continue;
        }
        // Empty lines ahead of the request line are passed over. Once that line is complete, the
        // rest of the header gets one fresh default time-out, or none if the connection has turned
        // time-outs off.
        if (!m_firstLineSeen && m_lineLength > 0) {
            m_firstLineSeen = true;
            armTimeout(m_connection->readHeaderTimeout() < 0 ? -1 : HttpConnection::kDefaultReadHeaderTimeout);
        } else if (m_firstLineSeen && m_lineLength == 0) {
            // Stops the scan, since a body may run on without a line break and would look like an
            // endless line.
            m_headerEndSeen = true;
        }
        m_lineLength = 0;
    }
    return true;
}

void HttpSession::parseHeader() {
    // Comes before the parser, which removes the bytes it has used from the buffer.
    if (!scanLines()) {
        end(net::socketError(net::SocketErrorCode::ReadMaxedOut));
        return;
    }
    if (m_in.size() == 0) {
        readMore();
        return;
    }
    boost::system::error_code error;
    size_t used = m_parser->put(m_in.data(), error);
    m_in.consume(used);
    // Used bytes leave the front of the buffer, so the scan position moves back with them: 120
    // scanned and 100 used leaves 20. The minimum keeps it from wrapping below zero.
    m_scanned -= std::min(m_scanned, used);
    // Not a failure: the unused part of the header stays in the buffer and is parsed again with
    // the bytes that follow.
    if (error == bhttp::error::need_more) {
        readMore();
        return;
    }
    if (error) {
        // A declared length above the body limit is reported already with the header, hence 413
        // here. Closing is needed because the unread remainder cannot be told from a next request.
        writeSimple(error == bhttp::error::body_limit ? 413 : 400, true);
        return;
    }
    if (m_parser->is_header_done()) {
        headerDone();
    } else {
        parseHeader();
    }
}

void HttpSession::headerDone() {
    // From here no time-out runs until the next header or the final drain.
    disarmTimeout();
    m_state = State::Body;
    auto& message = m_parser->get();
    m_request = HttpRequest{};
    m_request.method = std::string(message.method_string());
    m_request.uri = std::string(message.target());
    // "/jsonrpc?x=1" gives "/jsonrpc"; without a "?" find() returns npos and the whole target is
    // taken.
    m_request.path = m_request.uri.substr(0, m_request.uri.find('?'));
    m_request.version = message.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
    for (const auto& field : message) {
        m_request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes it unless asked to
    // keep it.
    m_keepAlive = message.keep_alive();
    m_isHead = m_request.method == "HEAD";
    // A chunked body declares no length, so prepareForBody() is told 0 although bytes will follow.
    uint64_t length = m_parser->content_length().value_or(0);
    // A request without a body is answered in the same visit to the connection's queue, made from
    // here for quick hooks when the queue is idle.
    const bool bodiless = m_parser->is_done();
    if (bodiless) {
        m_state = State::Writing;
    }
    auto visit = bodiless ? &HttpSession::onQueueOrHere : &HttpSession::onQueue;
    (this->*visit)(
        [this, length, bodiless](HttpConnection& connection) {
            // The connection gets its copy first, so the hooks below can consult the request.
            connection.m_request = m_request;
            m_supported = connection.supportsMethod(m_request.method, m_request.path);
            // The body of a supported method that does not expect one is still read by readBody(),
            // but dropped, so the next request starts in the right place.
            m_expectsBody = m_supported && connection.expectsRequestBody(m_request.method);
            if (m_expectsBody) {
                connection.prepareForBody(length);
            }
            if (m_supported && bodiless) {
                m_response = connection.responseFor(m_request.method, m_request.uri);
            }
        },
        [this, bodiless] {
            if (!m_supported) {
                // Closes as well, because a body sent with the refused request is left unread.
                writeSimple(405, true);
            } else if (bodiless) {
                write(std::move(m_response));
            } else {
                m_chunk.resize(kChunkSize);
                readBody();
            }
        });
}

// Moves the body from the input through the parser to the connection, one piece at a time, until
// the parser has seen its end and respond() can ask for the answer.
void HttpSession::readBody() {
    while (true) {
        if (m_parser->is_done()) {
            respond();
            return;
        }
        auto& body = m_parser->get().body();
        // The parser writes into this space and lowers `size` to what is left: of 65536 bytes with
        // 60000 left, 5536 were filled.
        body.data = m_chunk.data();
        body.size = m_chunk.size();
        boost::system::error_code error;
        size_t used = m_parser->put(m_in.data(), error);
        m_in.consume(used);
        size_t got = m_chunk.size() - body.size;
        // These say that the chunk is full or the input used up, which is the normal course here.
        if (error == bhttp::error::need_buffer || error == bhttp::error::need_more) {
            error = {};
        }
        if (error) {
            writeSimple(error == bhttp::error::body_limit ? 413 : 400, true);
            return;
        }
        if (got > 0 && m_expectsBody) {
            // Reading goes on only after the hook returns, so a slow connection holds the peer
            // back instead of piling up memory.
            m_piece.assign(m_chunk.begin(), m_chunk.begin() + long(got));
            onQueue([this](HttpConnection& connection) { connection.processBodyData(m_piece); },
                    [this] { readBody(); });
            return;
        }
        // Reads only when nothing moved at all. Chunk framing can use input without yielding body
        // bytes, and then the loop goes round again.
        if (got == 0 && used == 0 && !m_parser->is_done()) {
            readMore();
            return;
        }
    }
}

// Asks for the answer in a visit of its own; a request without a body was already answered in
// headerDone().
void HttpSession::respond() {
    m_state = State::Writing;
    onQueue(
        [this](HttpConnection& connection) { m_response = connection.responseFor(m_request.method, m_request.uri); },
        [this] { write(std::move(m_response)); });
}

std::string HttpSession::headText(int status, const HttpResponse::Headers& headers, std::optional<uint64_t> length,
                                  bool close) const {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " ";
    head += std::string(bhttp::obsolete_reason(bhttp::int_to_status(unsigned(status))));
    head += "\r\nDate: " + httpDate() + "\r\n";
    for (const auto& [name, value] : headers) {
        // A line break would end the field early and start another, and a ":" in the name would
        // shift where the value begins, so such a field is left out whole.
        if (value.find_first_of("\r\n") == std::string::npos && name.find_first_of("\r\n:") == std::string::npos) {
            head += name + ": " + value + "\r\n";
        }
    }
    // A stream passes no length; its end is the closing of the connection.
    if (length) {
        head += "Content-Length: " + std::to_string(*length) + "\r\n";
    }
    if (close) {
        head += "Connection: close\r\n";
    }
    return head + "\r\n";
}

void HttpSession::writeSimple(int status, bool close) {
    m_state = State::Writing;
    if (close) {
        // Both the "Connection" field and finishResponse() go by this flag, so clearing it
        // announces the close and carries it out.
        m_keepAlive = false;
    }
    write(HttpResponse::data({}, status));
}

void HttpSession::write(std::shared_ptr<HttpResponse> response) {
    if (!response) {
        response = HttpResponse::data({}, 404);
    }
    // Keeps the body alive while the write runs, since the buffers below only point into it and
    // into m_head.
    m_response = response;
    bool close = !m_keepAlive;
    switch (response->kind()) {
        case HttpResponse::Kind::Data:
        case HttpResponse::Kind::Redirect: {
            m_head = headText(response->status(), response->headers(), response->body().size(), close);
            std::vector<asio::const_buffer> buffers{asio::buffer(m_head)};
            // A HEAD answer states the full body length in its header but sends no body.
            if (!m_isHead && !response->body().empty()) {
                buffers.push_back(asio::buffer(response->body()));
            }
            asio::async_write(m_socket, buffers, whenWritten(&HttpSession::finishResponse));
            return;
        }
        case HttpResponse::Kind::File:
            writeFile(*response);
            return;
        case HttpResponse::Kind::Deferred: {
            m_state = State::Deferred;
            auto state = std::make_shared<DeferredAnswer>(weak_from_this());
            m_queue.async([start = response->deferredStart(), state]() mutable {
                if (start) {
                    start([state](std::shared_ptr<HttpResponse> answer) { state->answer(std::move(answer)); });
                }
                // Drops this block's own reference. From here the copies in the answer function
                // decide: if none was kept, or there was nothing to start, the destructor answers
                // 404.
                state.reset();
            });
            return;
        }
        case HttpResponse::Kind::Stream: {
            m_keepAlive = false;
            m_state = State::Streaming;
            m_writer = std::make_shared<StreamWriter>(weak_from_this());
            // The header travels as the first item of the queue, so the stream's bytes cannot
            // overtake it.
            m_streamQueue.push_back(Data(0));
            m_head = headText(response->status(), response->headers(), std::nullopt, true);
            m_streamQueue.front().assign(m_head.begin(), m_head.end());
            writeStreamNext();
            if (response->streamStart() && !m_isHead) {
                m_queue.async([start = response->streamStart(), writer = m_writer] { start(writer); });
            } else {
                // Without a start function, or for HEAD, nothing follows the header; the close
                // takes effect once the header is written.
                streamClose();
            }
            return;
        }
    }
}

void HttpSession::deferredAnswer(std::shared_ptr<HttpResponse> response) {
    // An answer that comes after the session has ended or moved on is dropped.
    if (m_isEnded || m_state != State::Deferred) {
        return;
    }
    // An answer that is itself deferred sets the state back in write() and waits again.
    m_state = State::Writing;
    write(std::move(response));
}

void HttpSession::writeFile(const HttpResponse& response) {
    int file = ::open(response.filePath().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // The check is made on the open descriptor, so it concerns the very file that will be sent. A
    // directory can be opened for reading too, and is refused here with 404.
    if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (file >= 0) {
            ::close(file);
        }
        write(HttpResponse::data({}, 404));
        return;
    }
    uint64_t size = uint64_t(info.st_size);
    auto range = resolveRange(m_request.header("Range"), size);
    auto headers = response.headers();
    headers.emplace_back("Accept-Ranges", "bytes");
    bool close = !m_keepAlive;
    if (range.kind == RangeKind::Unsatisfiable) {
        ::close(file);
        headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        m_response = HttpResponse::data({}, 416, headers);
        write(m_response);
        return;
    }
    // From here the descriptor belongs to the session: the send path closes it after the last
    // byte, or end() does if the transfer breaks off.
    m_file = file;
    int status = 200;
    m_fileOffset = 0;
    m_fileRemaining = size;
    // For bytes 100 to 199 of 1000, sending starts at offset 100, 100 bytes remain and the field
    // reads "bytes 100-199/1000".
    if (range.kind == RangeKind::Partial) {
        status = 206;
        m_fileOffset = range.range.first;
        m_fileRemaining = range.range.length();
        headers.emplace_back("Content-Range", "bytes " + std::to_string(range.range.first) + "-" +
                                                  std::to_string(range.range.last) + "/" + std::to_string(size));
    }
    m_head = headText(status, headers, m_fileRemaining, close);
    // Set to zero after the header is made, which therefore still states the length GET would
    // give.
    if (m_isHead) {
        m_fileRemaining = 0;
    }
    m_headPending = true;
    sendFileChunk();
}

namespace {

// sendfile() raises SIGPIPE on a closed peer, where send() takes MSG_NOSIGNAL: the signal is held
// on the threads that call it and taken back after an EPIPE.
sigset_t pipeSignal() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    return pipe;
}

bool holdPipeSignal() {
    const sigset_t pipe = pipeSignal();
    return pthread_sigmask(SIG_BLOCK, &pipe, nullptr) == 0;
}

void takeBackPipeSignal() {
    const sigset_t pipe = pipeSignal();
    timespec none{};
    // The zero time-out makes this a poll: it collects pending signals and stops as soon as there
    // is none.
    while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
    }
}

}  // namespace

// The header goes out first, then the file straight from the page cache while the socket takes it;
// a full socket waits for room, and a long answer gives the thread to others between turns. A short
// file joins its header in one segment; before a longer one the header leaves at once, so the peer
// reads it while the file follows. A file sendfile() cannot read goes through a buffer.
void HttpSession::sendFileChunk() {
    // Initialised once per thread, so the signal mask is changed on the first call there and not
    // on each one.
    [[maybe_unused]] thread_local const bool held = holdPipeSignal();
    // The raw calls below must return EAGAIN when the socket is full instead of blocking the I/O
    // thread.
    if (!m_socket.native_non_blocking()) {
        boost::system::error_code ignored;
        m_socket.native_non_blocking(true, ignored);
    }
    const int socket = m_socket.native_handle();
    uint64_t turn = 0;
    for (;;) {
        ssize_t count = 0;
        if (m_headPending) {
            // MSG_MORE holds the header back for the file bytes behind it, so it is set only if
            // some follow. A file of 65536 bytes is joined, one of 65537 is not.
            const bool joined = m_fileRemaining > 0 && m_fileRemaining <= kFileWithHead;
            count = ::send(socket, m_head.data(), m_head.size(), MSG_NOSIGNAL | (joined ? MSG_MORE : 0));
            if (count > 0) {
                // send() may take only part of the header; the rest is tried on the next round.
                m_head.erase(0, size_t(count));
                m_headPending = !m_head.empty();
                continue;
            }
        } else if (m_fileRemaining == 0) {
            ::close(m_file);
            m_file = -1;
            finishResponse();
            return;
        } else if (turn >= kFileTurn) {
            asio::post(m_socket.get_executor(), [self = shared_from_this()] {
                if (!self->m_isEnded) {
                    self->sendFileChunk();
                }
            });
            return;
        } else {
            // sendfile() advances this copy and not the file's own position. The members record
            // the progress, so a later call or the buffered fallback carries on at the right byte.
            off_t offset = off_t(m_fileOffset);
            count = ::sendfile(socket, m_file, &offset, size_t(std::min<uint64_t>(m_fileRemaining, kFileTurn)));
            if (count > 0) {
                m_fileOffset += uint64_t(count);
                m_fileRemaining -= uint64_t(count);
                turn += uint64_t(count);
                continue;
            }
            if (count == 0) {
                // The file shrank under us: the length is already promised, so end here.
                end(net::posixError(EIO));
                return;
            }
            if (errno == EINVAL || errno == ENOSYS) {
                sendFileBuffered();
                return;
            }
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Nothing is lost by returning: the next call picks up from the header text and
            // offsets kept in the members.
            m_socket.async_wait(asio::socket_base::wait_write,
                                [self = shared_from_this()](const boost::system::error_code& error) {
                                    if (self->m_isEnded) {
                                        return;
                                    }
                                    if (error) {
                                        self->end(errorFrom(error));
                                    } else {
                                        self->sendFileChunk();
                                    }
                                });
            return;
        }
        if (errno == EPIPE) {
            takeBackPipeSignal();
        }
        end(errorFrom(boost::system::error_code(errno, boost::system::system_category())));
        return;
    }
}

// Takes over from sendFileChunk() with the header already out, and serves as its own completion:
// read a chunk, write it, come back for the next.
void HttpSession::sendFileBuffered() {
    if (m_fileRemaining == 0) {
        ::close(m_file);
        m_file = -1;
        finishResponse();
        return;
    }
    m_fileBuffer.resize(size_t(std::min<uint64_t>(kFileChunkSize, m_fileRemaining)));
    ssize_t count = ::pread(m_file, m_fileBuffer.data(), m_fileBuffer.size(), off_t(m_fileOffset));
    // Zero bytes means that the file is now shorter than the announced length, which cannot be
    // made good, so the connection ends.
    if (count <= 0) {
        end(net::posixError(count < 0 ? errno : EIO));
        return;
    }
    m_fileOffset += uint64_t(count);
    m_fileRemaining -= uint64_t(count);
    // The buffer must stay untouched until the write is done; the next resize happens in the
    // completion.
    asio::async_write(m_socket, asio::buffer(m_fileBuffer.data(), size_t(count)),
                      whenWritten(&HttpSession::sendFileBuffered));
}

void HttpSession::streamWrite(Data bytes) {
    if (m_isEnded || m_streamClosing) {
        return;
    }
    m_streamQueue.push_back(std::move(bytes));
    writeStreamNext();
}

// Refuses further writes but lets queued bytes go out. With nothing left to send it closes here,
// otherwise the last write's completion does.
void HttpSession::streamClose() {
    m_streamClosing = true;
    if (!m_streamWriting && m_streamQueue.empty() && m_state == State::Streaming) {
        closeGracefully();
    }
}

void HttpSession::writeStreamNext() {
    // One write at a time, as two under way on the same socket could mix their bytes.
    if (m_streamWriting || m_isEnded) {
        return;
    }
    if (m_streamQueue.empty()) {
        if (m_streamClosing) {
            closeGracefully();
        }
        return;
    }
    m_streamWriting = true;
    // The item stays at the front until its write completes, because the buffer only points at it.
    asio::async_write(m_socket, asio::buffer(m_streamQueue.front()),
                      [self = shared_from_this()](const boost::system::error_code& error, size_t count) {
                          self->m_streamWriting = false;
                          if (self->m_isEnded) {
                              return;
                          }
                          if (error) {
                              self->end(errorFrom(error));
                              return;
                          }
                          self->m_streamQueue.pop_front();
                          // The first item written is the header, which write() never counted as
                          // pending, so only later ones are subtracted.
                          if (self->m_streamHeadSent) {
                              self->m_writer->sent(count);
                          }
                          self->m_streamHeadSent = true;
                          self->writeStreamNext();
                      });
}

void HttpSession::finishResponse() {
    m_response.reset();
    if (!m_keepAlive) {
        closeGracefully();
        return;
    }
    // False starts a new header time-out, which also limits how long a kept connection may sit
    // idle.
    startRequest(false);
}

// Sends the end of the answer, then reads and drops what the peer still sends (a body that was
// never read) until it closes, so that closing does not reset the connection before the peer has
// read the answer. Bounded in bytes and in time.
void HttpSession::closeGracefully() {
    // Several paths can ask for the close; a second drain would put two reads on one socket.
    if (m_state == State::Draining) {
        return;
    }
    boost::system::error_code ignored;
    // Closes the sending side alone, so the peer sees the end of the answer while its own bytes
    // can still be received.
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    m_state = State::Draining;
    m_drained = 0;
    armTimeout(kLingerSeconds);
    drain();
}

void HttpSession::drain() {
    m_in.consume(m_in.size());
    m_socket.async_read_some(m_in.prepare(kReadSize),
                             [self = shared_from_this()](const boost::system::error_code& error, size_t count) {
                                 if (self->m_isEnded) {
                                     return;
                                 }
                                 self->m_drained += count;
                                 // The peer's closing arrives as an error as well and is the
                                 // expected way out, so no error is reported.
                                 if (error || self->m_drained > kMaxDrained) {
                                     self->end(std::nullopt);
                                     return;
                                 }
                                 self->m_in.commit(count);
                                 self->drain();
                             });
}

// May be called more than once: the first call does the work and its error is the one didClose()
// receives.
void HttpSession::end(std::optional<Error> error) {
    if (m_isEnded) {
        return;
    }
    m_isEnded = true;
    disarmTimeout();
    if (m_writer) {
        // Makes the caller's next write() return false.
        m_writer->markClosed();
    }
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
    boost::system::error_code ignored;
    // Operations still pending complete with an error after this; their handlers see m_isEnded and
    // stop.
    m_socket.close(ignored);
    // The block holds the connection and not the session, and on the serial queue it comes after
    // hooks queued earlier.
    m_queue.async([connection = m_connection, error] { connection->didClose(error); });
    if (m_ended) {
        // Comes last, since the owner lets go of its reference to the session in this call.
        m_ended(this);
    }
}

}  // namespace plat::http::detail
