#pragma once
// Sends HTTP requests to one receiver over one persistent TCP connection, one at a time, and
// waits for each answer on the caller's thread. The connection's events run on one serial queue
// of the requester's own; the caller waits on a plat::Clock deadline.
//
// An answer is complete at status 204; else, with a "Content-Length" of 1 or more, once that many
// body bytes have come and the whole answer is UTF-8 text; else (0 or none) once its header is
// complete. An answer that never completes (a malformed header, a body that is not UTF-8, no
// answer) ends the request as a time-out: nothing and error 1000; the connection stays and the
// next request goes out on it. An answer longer than kMaxAnswerLength ends the connection.
//
// A request sent before the connection is up waits for it, then goes out whole. A connection that
// fails runs the connect-failure callback, one that the receiver ends the disconnect callback;
// either runs once, on a global queue, and closes the requester, so a request waiting at that
// moment returns error 1000 at once. After close() every request fails at once until the next
// start.
//
// The requester's fields belong to its serial queue (plat::SerialOwner), apart from the socket's
// own queue that its events arrive on. A request holds the request turn while it waits for its
// answer, outside the queue; callbacks run outside both.

#include "platform/core/DispatchQueue.h"
#include "platform/core/Semaphore.h"
#include "platform/core/SerialOwner.h"
#include "platform/foundation/Error.h"
#include "platform/http/HttpMessage.h"
#include "platform/net/TcpSocket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

inline const std::string ZKSingleConnectionHTTPRequestErrorDomain = "ZKSingleConnectionHTTPRequestErrorDomain";

class ZKSingleConnectionHTTPRequest : public plat::net::TcpSocketDelegate,
                                      public std::enable_shared_from_this<ZKSingleConnectionHTTPRequest> {
public:
    // One argument, always none when run.
    using ZKFailureBlock = std::function<void(const std::optional<plat::Error>&)>;

    static constexpr long kNoAnswerCode = 1000;
    static constexpr float kDefaultTimeout = 10.0f;
    static constexpr double kConnectTimeout = 10.0;
    static constexpr uint64_t kMaxAnswerLength = 1 << 20;
    static constexpr size_t kMaxHeaderLength = 64 * 1024;

    static std::shared_ptr<ZKSingleConnectionHTTPRequest> create(const std::string& serviceEndpoint, uint16_t port);
    ~ZKSingleConnectionHTTPRequest() override;

    // Returns at once; the connection is opened on the requester's queue.
    void startWithFailure(ZKFailureBlock failure, ZKFailureBlock disconnectBlock);
    std::optional<plat::http::HttpMessage> sendHTTPMessage(const plat::http::HttpMessage& message,
                                                           std::optional<plat::Error>* error);
    std::optional<plat::http::HttpMessage> sendHTTPMessage(const plat::http::HttpMessage& message, float timeout,
                                                           std::optional<plat::Error>* error);
    // Ends a request in flight (error 1000), then drops the connection without running a callback.
    void close();

    std::string serviceEndpoint() const;
    void setServiceEndpoint(const std::string& serviceEndpoint);
    uint16_t port() const;
    void setPort(uint16_t port);

    void socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) override;
    void socketDidDisconnect(plat::net::TcpSocket& socket, const std::optional<plat::Error>& error) override;

private:
    ZKSingleConnectionHTTPRequest(std::string serviceEndpoint, uint16_t port)
        : m_serviceEndpoint(std::move(serviceEndpoint)), m_port(port) {}
    void readHeader(plat::net::TcpSocket& socket);
    void finishAnswer();  // on the queue
    // The end of `socket`'s connection, once: stops a waiting request, then, on a global queue,
    // runs the connect-failure or the disconnect callback and closes.
    void ended(const plat::net::TcpSocket* socket, bool failed);

    plat::Semaphore m_turn{1};  // one request at a time; close() waits for the one in flight to give up
    const plat::SerialOwner m_owner{"lumora.single.request"};  // owns what follows
    std::string m_serviceEndpoint;
    uint16_t m_port;
    std::shared_ptr<plat::net::TcpSocket> m_socket;
    ZKFailureBlock m_failure;
    ZKFailureBlock m_disconnectBlock;
    std::optional<plat::http::HttpMessage> m_receivedMessage;  // while a request is in flight
    bool m_headerIsUtf8 = false;
    bool m_requestComplete = false;
    bool m_ended = false;  // the current connection's end was taken
    std::atomic<bool> m_threadStop{true};
    plat::Semaphore m_changed;  // signalled when an answer completes or the requester stops
    plat::DispatchQueue m_queue{plat::DispatchQueue::serial("ZKSingleConnectionHTTPRequest")};
};
