/*
 * Keeps two tables of handlers and runs the one that matches an incoming message's method. Every
 * access to a table goes through the serial queue, while a handler is copied out first and called
 * after the queue is left. Requests and notifications share the lookup and registration templates,
 * so the same rules hold for both.
 */
#include "app/receivers/ZKJSONRPCDispatcher.h"

#include "platform/core/Assert.h"
#include "platform/core/HeldPost.h"

namespace {

// Must run on the queue. An empty handler returns before the duplicate check, so under a taken
// name it neither asserts nor replaces what is there.
template <typename Handler>
void registerIn(std::map<std::string, Handler>& table, Handler handler, const std::string& name, const char* kind) {
    if (!handler) {
        return;
    }
    // Checked first because emplace would silently keep the old handler and drop the new one.
    ZK_ASSERT(!table.count(name),
              std::string("Cannot register a duplicate JSON-RPC 2.0 handler for ") + kind + ": " + name);
    table.emplace(name, std::move(handler));
}

// The names come out in sorted order, since the table is a std::map.
template <typename Handler>
std::vector<std::string> namesIn(const std::map<std::string, Handler>& table) {
    std::vector<std::string> names;
    for (const auto& entry : table) {
        names.push_back(entry.first);
    }
    return names;
}

}  // namespace

// A null message or one without a method name gives an empty handler, which callers treat as not
// handled. The table is passed by reference but read only inside the queued block.
template <typename Handler, typename Message>
Handler ZKJSONRPCDispatcher::lookUp(const std::map<std::string, Handler>& table, const Message& message) const {
    const auto name = message ? message->request() : std::nullopt;
    if (!name) {
        return nullptr;
    }
    return m_owner.run([&]() -> Handler {
        const auto found = table.find(*name);
        return found == table.end() ? nullptr : found->second;
    });
}

void ZKJSONRPCDispatcher::registerBlockForRequest(ZKJSONRPCRequestHandler handler, const std::string& request) {
    m_owner.run([&] { registerIn(m_requestHanlderBlocks, std::move(handler), request, "request"); });
}

void ZKJSONRPCDispatcher::registerBlockForNotification(ZKJSONRPCNotificationHandler handler,
                                                       const std::string& notification) {
    m_owner.run([&] { registerIn(m_notificationHanlderBlocks, std::move(handler), notification, "notification"); });
}

void ZKJSONRPCDispatcher::clearBlockForRequest(const std::string& request) {
    // The name is captured by value because the posted task may run after the caller's string is
    // gone.
    plat::postHeld(m_owner, weak_from_this(),
                   [request](ZKJSONRPCDispatcher& self) { self.m_requestHanlderBlocks.erase(request); });
}

void ZKJSONRPCDispatcher::clearBlockForNotification(const std::string& notification) {
    plat::postHeld(m_owner, weak_from_this(),
                   [notification](ZKJSONRPCDispatcher& self) { self.m_notificationHanlderBlocks.erase(notification); });
}

void ZKJSONRPCDispatcher::clearAllRegisteredBlock() {
    plat::postHeld(m_owner, weak_from_this(), [](ZKJSONRPCDispatcher& self) {
        // Both tables are emptied in one task, so no lookup can fall between the two.
        self.m_requestHanlderBlocks.clear();
        self.m_notificationHanlderBlocks.clear();
    });
}

std::vector<std::string> ZKJSONRPCDispatcher::handledRequests() const {
    return m_owner.run([this] { return namesIn(m_requestHanlderBlocks); });
}

std::vector<std::string> ZKJSONRPCDispatcher::handledNotifications() const {
    return m_owner.run([this] { return namesIn(m_notificationHanlderBlocks); });
}

bool ZKJSONRPCDispatcher::processRequest(const std::shared_ptr<ZKJSONRPCRequest>& request, const std::any& context) {
    const auto handler = lookUp(m_requestHanlderBlocks, request);
    if (!handler) {
        return false;
    }
    // This is the local copy, so a handler that clears its own registration does not destroy
    // itself while running.
    handler(request, context);
    return true;
}

void ZKJSONRPCDispatcher::processNotification(const std::shared_ptr<ZKJSONRPCNotification>& notification,
                                              const std::any& context) {
    if (const auto handler = lookUp(m_notificationHanlderBlocks, notification)) {
        handler(notification, context);
    }
}
