#include "app/receivers/ZKNetworkDealer.h"

#include "app/receivers/ZKJSONRPCMessage.h"
#include "app/receivers/ZKJSONRPCNotification.h"
#include "platform/foundation/Log.h"

namespace {

std::mutex slotLock;
std::shared_ptr<ZKNetworkDealer> slot;

}  // namespace

std::shared_ptr<ZKNetworkDealer> ZKNetworkDealer::currentDealer() {
    std::lock_guard lock(slotLock);
    return slot;
}

void ZKNetworkDealer::registerDealer(std::shared_ptr<ZKNetworkDealer> dealer) {
    std::lock_guard lock(slotLock);
    slot = std::move(dealer);
}

void ZKNetworkDealer::unregisterDealer(const std::shared_ptr<ZKNetworkDealer>& /*dealer*/) {
    resetForTesting();
}

void ZKNetworkDealer::resetForTesting() {
    std::shared_ptr<ZKNetworkDealer> gone;
    std::lock_guard lock(slotLock);
    gone.swap(slot);
}

std::shared_ptr<ZKNetworkDealer> ZKNetworkDealer::create(const std::string& serviceEndpoint, uint32_t port,
                                                         std::optional<plat::DispatchQueue> callbackQueue) {
    return std::shared_ptr<ZKNetworkDealer>(new ZKNetworkDealer(serviceEndpoint, port, std::move(callbackQueue)));
}

ZKNetworkDealer::~ZKNetworkDealer() {
    close();
}

std::shared_ptr<ZKCustomReverseHTTPConnection> ZKNetworkDealer::reverseConnection() {
    std::lock_guard lock(m_lock);
    if (!m_reverseConnection) {
        m_reverseConnection = ZKCustomReverseHTTPConnection::create(m_serviceEndpoint, m_port, m_callbackQueue);
    }
    return m_reverseConnection;
}

void ZKNetworkDealer::startWithSuccess(ZKSuccessBlock success, ZKFailureBlock failure) {
    std::lock_guard lock(m_lock);
    if (m_requester) {
        close();
    }
    auto reverse = reverseConnection();
    m_disconnectBlock = std::move(failure);
    m_requester = ZKSingleConnectionHTTPRequest::create(m_serviceEndpoint, uint16_t(m_port & 0xffff));
    std::weak_ptr<ZKNetworkDealer> weak = weak_from_this();
    reverse->start(
        [weak, success] {
            if (auto self = weak.lock()) {
                self->reverseHandedOver(success);
            }
        },
        [weak](const std::optional<plat::Error>&) {
            if (auto self = weak.lock()) {
                self->disconnected();
            }
        });
}

void ZKNetworkDealer::reverseHandedOver(ZKSuccessBlock success) {
    plat::log("reverse complete");
    std::weak_ptr<ZKNetworkDealer> weak = weak_from_this();
    long interval = 0;
    {
        std::lock_guard lock(m_lock);
        if (!m_requester) {
            return;  // closed meanwhile
        }
        m_requester->startWithFailure([](const std::optional<plat::Error>&) {},
                                      [weak](const std::optional<plat::Error>&) {
                                          if (auto self = weak.lock()) {
                                              self->disconnected();
                                          }
                                      });
        interval = m_heartbeatInterval;
    }
    if (success) {
        success();
    }
    if (interval <= 0) {
        return;
    }
    std::lock_guard lock(m_lock);
    if (!m_requester) {
        return;
    }
    m_heartbeatTimer = std::make_unique<plat::DispatchTimer>(
        plat::DispatchQueue::serial("_sourceTimer.ZKNetworkDealer"), double(interval), [weak] {
            if (auto self = weak.lock()) {
                self->heartbeat();
            }
        });
    m_heartbeatTimer->start();
}

void ZKNetworkDealer::heartbeat() {
    ZKJSONRPCMessage message("/jsonrpc", *ZKJSONRPCNotification::create("heartbeat", std::nullopt));
    std::optional<plat::Error> error;
    if (sendHTTPMessage(message, &error)) {
        return;  // any answer counts as alive
    }
    if (error && error->domain == ZKSingleConnectionHTTPRequestErrorDomain &&
        error->code == ZKSingleConnectionHTTPRequest::kNoAnswerCode) {
        close();
        invokeDisconnectBlock();
    }
}

void ZKNetworkDealer::disconnected() {
    plat::DispatchQueue::global().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->m_lock);
            self->invokeDisconnectBlock();
            self->close();
        }
    });
}

std::optional<plat::http::HttpMessage> ZKNetworkDealer::sendHTTPMessage(const plat::http::HttpMessage& message,
                                                                        std::optional<plat::Error>* error) {
    std::shared_ptr<ZKSingleConnectionHTTPRequest> requester;
    {
        std::lock_guard lock(m_lock);
        requester = m_requester;
    }
    if (!requester) {
        if (error) {
            *error = plat::Error{ZKSingleConnectionHTTPRequestErrorDomain, ZKSingleConnectionHTTPRequest::kNoAnswerCode,
                                 "", plat::Value()};
        }
        return std::nullopt;
    }
    return requester->sendHTTPMessage(message, error);
}

std::shared_ptr<ZKJSONRPCResponse> ZKNetworkDealer::sendJSONRPC(const ZKJSONRPCObject& object,
                                                                std::optional<plat::Error>* error) {
    auto answer = sendHTTPMessage(ZKJSONRPCMessage("/jsonrpc", object), error);
    if (!answer) {
        return nullptr;
    }
    auto json = plat::parseJson(answer->body(), true);
    if (!json || !json->isObject()) {
        return ZKJSONRPCResponse::create(std::nullopt, std::nullopt, std::nullopt);
    }
    auto member = [&](const char* name) {
        const auto* found = plat::findMember(*json, name);
        return found ? std::optional<plat::Value>(*found) : std::nullopt;
    };
    return ZKJSONRPCResponse::create(member("result"), member("error"), member("id"));
}

void ZKNetworkDealer::registerBlock(ZKCustomReverseHTTPConnection::ZKReverseBlock block,
                                    const std::optional<std::string>& method) {
    reverseConnection()->registerBlock(std::move(block), method);
}

void ZKNetworkDealer::clearBlockForMethod(const std::optional<std::string>& method) {
    std::shared_ptr<ZKCustomReverseHTTPConnection> reverse;
    {
        std::lock_guard lock(m_lock);
        reverse = m_reverseConnection;
    }
    if (reverse) {
        reverse->clearBlockForMethod(method);
    }
}

void ZKNetworkDealer::close() {
    std::lock_guard lock(m_lock);
    if (m_heartbeatTimer) {
        m_heartbeatTimer->cancel();
        m_heartbeatTimer.reset();
    }
    if (m_requester) {
        m_requester->close();
        m_requester.reset();
    }
    if (m_reverseConnection) {
        m_reverseConnection->close();
        m_reverseConnection.reset();
    }
}

void ZKNetworkDealer::invokeDisconnectBlock() {
    ZKFailureBlock block;
    {
        std::lock_guard lock(m_lock);
        block = std::move(m_disconnectBlock);
        m_disconnectBlock = nullptr;
    }
    if (block) {
        block(std::nullopt);
    }
}

long ZKNetworkDealer::heartbeatInterval() const {
    std::lock_guard lock(m_lock);
    return m_heartbeatInterval;
}

void ZKNetworkDealer::setHeartbeatInterval(long seconds) {
    std::lock_guard lock(m_lock);
    m_heartbeatInterval = seconds;
}

std::string ZKNetworkDealer::serviceEndpoint() const {
    std::lock_guard lock(m_lock);
    return m_serviceEndpoint;
}

void ZKNetworkDealer::setServiceEndpoint(const std::string& serviceEndpoint) {
    std::lock_guard lock(m_lock);
    m_serviceEndpoint = serviceEndpoint;
}

uint32_t ZKNetworkDealer::port() const {
    std::lock_guard lock(m_lock);
    return m_port;
}

void ZKNetworkDealer::setPort(uint32_t port) {
    std::lock_guard lock(m_lock);
    m_port = port;
}

long ZKNetworkDealer::counter() const {
    std::lock_guard lock(m_lock);
    return m_counter;
}

void ZKNetworkDealer::setCounter(long counter) {
    std::lock_guard lock(m_lock);
    m_counter = counter;
}
