#pragma once
// The handlers of the JSON-RPC calls a receiver makes, by method name: one table for requests and
// one for notifications. A name has at most one handler per table; registering a second is a
// programming error. The tables belong to the dispatcher's serial queue; handlers run on the
// caller's thread, outside it, so a handler may register or clear handlers. Clearing is posted;
// registering waits, so a duplicate fails in the caller. The dispatcher never answers a request
// itself.

#include "app/receivers/ZKJSONRPCNotification.h"
#include "app/receivers/ZKJSONRPCRequest.h"
#include "platform/core/SerialOwner.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using ZKJSONRPCRequestHandler =
    std::function<void(const std::shared_ptr<ZKJSONRPCRequest>& request, const std::any& context)>;
using ZKJSONRPCNotificationHandler =
    std::function<void(const std::shared_ptr<ZKJSONRPCNotification>& notification, const std::any& context)>;

class ZKJSONRPCDispatcher : public std::enable_shared_from_this<ZKJSONRPCDispatcher> {
public:
    static std::shared_ptr<ZKJSONRPCDispatcher> create() { return std::make_shared<ZKJSONRPCDispatcher>(); }

    // An empty handler stores nothing.
    void registerBlockForRequest(ZKJSONRPCRequestHandler handler, const std::string& request);
    void registerBlockForNotification(ZKJSONRPCNotificationHandler handler, const std::string& notification);
    void clearBlockForRequest(const std::string& request);
    void clearBlockForNotification(const std::string& notification);
    void clearAllRegisteredBlock();

    std::vector<std::string> handledRequests() const;
    std::vector<std::string> handledNotifications() const;

    // Runs the request's handler and answers true; false when no handler takes its method.
    bool processRequest(const std::shared_ptr<ZKJSONRPCRequest>& request, const std::any& context = {});
    void processNotification(const std::shared_ptr<ZKJSONRPCNotification>& notification, const std::any& context = {});

private:
    // The handler for the message's method, copied so that it can run outside the queue.
    template <typename Handler, typename Message>
    Handler lookUp(const std::map<std::string, Handler>& table, const Message& message) const;

    const plat::SerialOwner m_owner{"lumora.jsonrpc.dispatcher"};  // owns both tables
    std::map<std::string, ZKJSONRPCRequestHandler> m_requestHanlderBlocks;
    std::map<std::string, ZKJSONRPCNotificationHandler> m_notificationHanlderBlocks;
};
