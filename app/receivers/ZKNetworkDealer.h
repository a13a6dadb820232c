#pragma once
// A two-way JSON-RPC link with one receiver over two connections the phone opens: a reverse
// connection on which the receiver calls the phone's handlers, and a single-connection requester
// on which the phone sends its own messages to the receiver's "/jsonrpc". Once both are up a
// "heartbeat" notification goes out every heartbeatInterval seconds; a heartbeat without an
// answer within the requester's time-out, or the end of either connection, closes the link and
// runs the failure callback once. A reverse connection that never comes up reports failure too.
// A process-wide slot can hold the current dealer.
//
// The dealer's fields belong to its serial queue (plat::SerialOwner). Changes that need no answer
// (a start, a close, the settings) are posted and hold the dealer weakly. The connections it starts
// and closes there report later, on their own queues; the callbacks run outside it.

#include "app/receivers/ZKCustomReverseHTTPConnection.h"
#include "app/receivers/ZKJSONRPCObject.h"
#include "app/receivers/ZKJSONRPCResponse.h"
#include "app/receivers/ZKSingleConnectionHTTPRequest.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchTimer.h"
#include "platform/core/SerialOwner.h"
#include "platform/http/HttpMessage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZKNetworkDealer : public std::enable_shared_from_this<ZKNetworkDealer> {
public:
    using ZKSuccessBlock = std::function<void()>;
    // One argument, always none when run.
    using ZKFailureBlock = std::function<void(const std::optional<plat::Error>&)>;

    static std::shared_ptr<ZKNetworkDealer> currentDealer();
    static void registerDealer(std::shared_ptr<ZKNetworkDealer> dealer);
    // Empties the slot, whatever dealer is given.
    static void unregisterDealer(const std::shared_ptr<ZKNetworkDealer>& dealer);
    static void resetForTesting();

    static std::shared_ptr<ZKNetworkDealer> create(const std::string& serviceEndpoint, uint32_t port,
                                                   std::optional<plat::DispatchQueue> callbackQueue);
    ~ZKNetworkDealer();

    // Returns at once. A dealer that is linked or starting is closed first.
    void startWithSuccess(ZKSuccessBlock success, ZKFailureBlock failure);
    // Block the caller until the answer or the requester's time-out.
    std::optional<plat::http::HttpMessage> sendHTTPMessage(const plat::http::HttpMessage& message,
                                                           std::optional<plat::Error>* error);
    std::shared_ptr<ZKJSONRPCResponse> sendJSONRPC(const ZKJSONRPCObject& object, std::optional<plat::Error>* error);
    void registerBlock(ZKCustomReverseHTTPConnection::ZKReverseBlock block, const std::optional<std::string>& method);
    void clearBlockForMethod(const std::optional<std::string>& method);
    void close();
    void invokeDisconnectBlock();

    long heartbeatInterval() const;
    void setHeartbeatInterval(long seconds);
    std::string serviceEndpoint() const;
    void setServiceEndpoint(const std::string& serviceEndpoint);
    uint32_t port() const;
    void setPort(uint32_t port);
    long counter() const;
    void setCounter(long counter);

private:
    ZKNetworkDealer(std::string serviceEndpoint, uint32_t port, std::optional<plat::DispatchQueue> callbackQueue)
        : m_serviceEndpoint(std::move(serviceEndpoint)), m_port(port), m_callbackQueue(std::move(callbackQueue)) {}
    std::shared_ptr<ZKCustomReverseHTTPConnection> reverseConnection();
    // Runs `change` on the queue later; nothing once the dealer is gone.
    void later(std::function<void(ZKNetworkDealer&)> change);
    // On the queue: closes a link before, then opens both connections.
    void begin(ZKSuccessBlock success, ZKFailureBlock failure);
    // Each takes the start it belongs to: news from an earlier start does nothing.
    void reverseHandedOver(uint64_t start, ZKSuccessBlock success);
    void heartbeat(uint64_t start);
    void disconnected(uint64_t start);
    // Closes both connections, then runs the failure callback once.
    void linkEnded(uint64_t start);
    // On the queue: stops the heartbeat and closes both connections.
    void closeLinks();

    const plat::SerialOwner m_owner{"lumora.dealer"};  // owns every field below
    std::string m_serviceEndpoint;
    uint32_t m_port;
    long m_heartbeatInterval = 1;
    std::optional<plat::DispatchQueue> m_callbackQueue;
    ZKFailureBlock m_disconnectBlock;
    std::shared_ptr<ZKCustomReverseHTTPConnection> m_reverseConnection;
    std::shared_ptr<ZKSingleConnectionHTTPRequest> m_requester;
    std::unique_ptr<plat::DispatchTimer> m_heartbeatTimer;
    long m_counter = 0;
    uint64_t m_start = 0;  // counts starts
};
