#include "app/receivers/ZKJSONRPCDispatcher.h"

#include "platform/core/Assert.h"

namespace {

template <typename Handler>
void registerIn(std::map<std::string, Handler>& table, Handler handler, const std::string& name, const char* kind) {
    if (!handler) {
        return;
    }
    ZK_ASSERT(!table.count(name),
              std::string("Cannot register a duplicate JSON-RPC 2.0 handler for ") + kind + ": " + name);
    table.emplace(name, std::move(handler));
}

template <typename Handler>
std::vector<std::string> namesIn(const std::map<std::string, Handler>& table) {
    std::vector<std::string> names;
    for (const auto& entry : table) {
        names.push_back(entry.first);
    }
    return names;
}

// The handler for the message's method, copied so that it can run outside the lock.
template <typename Handler, typename Message>
Handler lookUp(std::mutex& lock, const std::map<std::string, Handler>& table, const Message& message) {
    const auto name = message ? message->request() : std::nullopt;
    if (!name) {
        return nullptr;
    }
    std::lock_guard guard(lock);
    const auto found = table.find(*name);
    return found == table.end() ? nullptr : found->second;
}

}  // namespace

void ZKJSONRPCDispatcher::registerBlockForRequest(ZKJSONRPCRequestHandler handler, const std::string& request) {
    std::lock_guard guard(m_lock);
    registerIn(m_requestHanlderBlocks, std::move(handler), request, "request");
}

void ZKJSONRPCDispatcher::registerBlockForNotification(ZKJSONRPCNotificationHandler handler,
                                                       const std::string& notification) {
    std::lock_guard guard(m_lock);
    registerIn(m_notificationHanlderBlocks, std::move(handler), notification, "notification");
}

void ZKJSONRPCDispatcher::clearBlockForRequest(const std::string& request) {
    std::lock_guard guard(m_lock);
    m_requestHanlderBlocks.erase(request);
}

void ZKJSONRPCDispatcher::clearBlockForNotification(const std::string& notification) {
    std::lock_guard guard(m_lock);
    m_notificationHanlderBlocks.erase(notification);
}

void ZKJSONRPCDispatcher::clearAllRegisteredBlock() {
    std::lock_guard guard(m_lock);
    m_requestHanlderBlocks.clear();
    m_notificationHanlderBlocks.clear();
}

std::vector<std::string> ZKJSONRPCDispatcher::handledRequests() const {
    std::lock_guard guard(m_lock);
    return namesIn(m_requestHanlderBlocks);
}

std::vector<std::string> ZKJSONRPCDispatcher::handledNotifications() const {
    std::lock_guard guard(m_lock);
    return namesIn(m_notificationHanlderBlocks);
}

bool ZKJSONRPCDispatcher::processRequest(const std::shared_ptr<ZKJSONRPCRequest>& request, const std::any& context) {
    const auto handler = lookUp(m_lock, m_requestHanlderBlocks, request);
    if (!handler) {
        return false;
    }
    handler(request, context);
    return true;
}

void ZKJSONRPCDispatcher::processNotification(const std::shared_ptr<ZKJSONRPCNotification>& notification,
                                              const std::any& context) {
    if (const auto handler = lookUp(m_lock, m_notificationHanlderBlocks, notification)) {
        handler(notification, context);
    }
}
