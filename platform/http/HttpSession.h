#pragma once
// Internal to platform/http: one served socket. Reads requests with Beast's parser, calls the
// connection's hooks on the connection queue and writes the responses, all on the I/O thread.
// Includes Asio and Beast: include it only from platform/http's .cpp files.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/http/HttpConnection.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace plat::http::detail {

class StreamWriter;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    struct Limits {
        uint64_t bodyLimit;
        std::filesystem::path documentRoot;
    };
    using Ended = std::function<void(HttpSession*)>;

    HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<HttpConnection> connection, DispatchQueue queue,
                Limits limits, Ended ended);
    // Arms the first request's time-out: call it where the connection was made, before start().
    void armFirstRequest();
    // Bytes already read from the socket, to be parsed first: call it before start().
    void preload(const Data& bytes);
    // On the I/O thread.
    void start();
    void stop();

    // For the stream writer, on the I/O thread.
    void streamWrite(Data bytes);
    void streamClose();
    // A deferred response's answer, on the I/O thread.
    void deferredAnswer(std::shared_ptr<HttpResponse> response);

private:
    enum class State { Header, Body, Writing, Deferred, Streaming, Draining };
    using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

    void startRequest(bool armed);
    void armTimeout(double seconds);
    void disarmTimeout();
    void scheduleTimer(double due);
    void timerFired(double due);
    void readMore();
    void parseHeader();
    bool scanLines();
    void headerDone();
    void readBody();
    void respond();
    void write(std::shared_ptr<HttpResponse> response);
    void writeSimple(int status, bool close);
    void writeFile(const HttpResponse& response);
    void sendFileChunk();
    void sendFileBuffered();
    void writeStreamNext();
    void finishResponse();
    void closeGracefully();
    void drain();
    void end(std::optional<Error> error);
    auto whenWritten(void (HttpSession::*next)());
    void onQueue(std::function<void(HttpConnection&)> hook, std::function<void()> then);
    void onQueueOrHere(std::function<void(HttpConnection&)> hook, std::function<void()> then);
    void resume(std::function<void()> then);
    std::string headText(int status, const HttpResponse::Headers& headers, std::optional<uint64_t> length,
                         bool close) const;

    boost::asio::ip::tcp::socket m_socket;
    std::shared_ptr<HttpConnection> m_connection;
    DispatchQueue m_queue;
    Limits m_limits;
    Ended m_ended;

    State m_state = State::Header;
    bool m_isEnded = false;
    std::optional<Parser> m_parser;
    boost::beast::flat_buffer m_in;
    size_t m_scanned = 0;
    size_t m_lineLength = 0;
    bool m_firstLineSeen = false;
    bool m_headerEndSeen = false;
    size_t m_drained = 0;
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    double m_timeoutDeadline = kNever;  // Clock::now() time
    double m_timerDue = kNever;         // when the earliest waiting event fires
    Data m_chunk;

    HttpRequest m_request;
    bool m_keepAlive = false;
    bool m_isHead = false;
    bool m_supported = false;
    bool m_expectsBody = false;
    Data m_piece;
    std::shared_ptr<HttpResponse> m_response;

    std::string m_head;
    bool m_headPending = false;  // a file answer's header is still (partly) to go out
    int m_file = -1;
    uint64_t m_fileOffset = 0;
    uint64_t m_fileRemaining = 0;
    Data m_fileBuffer;

    std::deque<Data> m_streamQueue;
    bool m_streamWriting = false;
    bool m_streamClosing = false;
    bool m_streamHeadSent = false;  // the first entry of the queue is the header
    std::shared_ptr<StreamWriter> m_writer;
};

}  // namespace plat::http::detail
