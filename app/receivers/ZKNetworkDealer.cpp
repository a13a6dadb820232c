/*
 * Starts, watches and ends the link. startWithSuccess posts begin, which opens the reverse
 * connection; once that is up, reverseHandedOver starts the requester, runs the success callback
 * and sets up the heartbeat timer. News of an end goes through disconnected, or straight from
 * heartbeat, to linkEnded, which closes both connections and takes out the failure callback. Each
 * start gets a new number from m_start, and later reports carry it, so that late news from an
 * earlier link can be told apart.
 */
#include "app/receivers/ZKNetworkDealer.h"

#include "app/receivers/ZKJSONRPCMessage.h"
#include "app/receivers/ZKJSONRPCNotification.h"
#include "platform/core/Guarded.h"
#include "platform/core/HeldPost.h"
#include "platform/foundation/Log.h"

namespace {

// Shares ownership, so a registered dealer stays alive until another one or null takes its place.
plat::Guarded<std::shared_ptr<ZKNetworkDealer>> slot;

}  // namespace

std::shared_ptr<ZKNetworkDealer> ZKNetworkDealer::currentDealer() {
    return slot.get();
}

void ZKNetworkDealer::registerDealer(std::shared_ptr<ZKNetworkDealer> dealer) {
    // The one replaced goes outside the lock: it closes its links as it goes.
    slot.exchange(std::move(dealer));
}

void ZKNetworkDealer::unregisterDealer(const std::shared_ptr<ZKNetworkDealer>& /*dealer*/) {
    resetForTesting();
}

void ZKNetworkDealer::resetForTesting() {
    slot.exchange(nullptr);
}

std::shared_ptr<ZKNetworkDealer> ZKNetworkDealer::create(const std::string& serviceEndpoint, uint32_t port,
                                                         std::optional<plat::DispatchQueue> callbackQueue) {
    // The constructor is private, so make_shared cannot reach it. A shared_ptr must own the
    // dealer, or weak_from_this would give an empty pointer.
    return std::shared_ptr<ZKNetworkDealer>(new ZKNetworkDealer(serviceEndpoint, port, std::move(callbackQueue)));
}

ZKNetworkDealer::~ZKNetworkDealer() {
    // Posted blocks hold the dealer, so none runs now: the links are closed without the queue.
    closeLinks();
}

std::shared_ptr<ZKCustomReverseHTTPConnection> ZKNetworkDealer::reverseConnection() {
    return m_owner.run([this] {
        // Made on first need, so handlers can be registered before a start. It is given the
        // endpoint and port of that moment; a later setPort changes only the field.
        if (!m_reverseConnection) {
            m_reverseConnection = ZKCustomReverseHTTPConnection::create(m_serviceEndpoint, m_port, m_callbackQueue);
        }
        return m_reverseConnection;
    });
}

void ZKNetworkDealer::startWithSuccess(ZKSuccessBlock success, ZKFailureBlock failure) {
    later([success = std::move(success), failure = std::move(failure)](ZKNetworkDealer& self) {
        self.begin(success, failure);
    });
}

void ZKNetworkDealer::begin(ZKSuccessBlock success, ZKFailureBlock failure) {
    std::weak_ptr<ZKNetworkDealer> weak = weak_from_this();
    // The requester marks a link that is up or starting. Without one, a reverse connection that
    // registerBlock made earlier is kept and started below.
    if (m_requester) {
        closeLinks();
    }
    // Raised before either new connection can report: after a second start m_start is 2, and
    // whatever start 1 still reports is dropped.
    const uint64_t start = ++m_start;
    if (!m_reverseConnection) {
        m_reverseConnection = ZKCustomReverseHTTPConnection::create(m_serviceEndpoint, m_port, m_callbackQueue);
    }
    m_disconnectBlock = std::move(failure);
    // Only the low 16 bits of the port are passed: 8080 stays 8080, while 70000 becomes 4464. The
    // requester is created here but started only once the reverse connection is up.
    m_requester = ZKSingleConnectionHTTPRequest::create(m_serviceEndpoint, uint16_t(m_port & 0xffff));
    // Both report later, on their own queues.
    m_reverseConnection->start(
        [weak, success, start] {
            if (auto self = weak.lock()) {
                self->reverseHandedOver(start, success);
            }
        },
        [weak, start](const std::optional<plat::Error>&) {
            if (auto self = weak.lock()) {
                self->disconnected(start);
            }
        });
}

void ZKNetworkDealer::reverseHandedOver(uint64_t start, ZKSuccessBlock success) {
    plat::logDebug("reverse complete");
    std::weak_ptr<ZKNetworkDealer> weak = weak_from_this();
    // The heartbeat interval; none when the dealer was closed or started again meanwhile.
    const auto interval = m_owner.run([&]() -> std::optional<long> {
        // A close empties m_requester but leaves m_start as it was, while a new start changes
        // m_start, so both are tested.
        if (!m_requester || start != m_start) {
            return std::nullopt;
        }
        m_requester->startWithFailure([](const std::optional<plat::Error>&) {},
                                      [weak, start](const std::optional<plat::Error>&) {
                                          if (auto self = weak.lock()) {
                                              self->disconnected(start);
                                          }
                                      });
        return m_heartbeatInterval;
    });
    if (!interval) {
        return;
    }
    if (success) {
        success();
    }
    // Zero or a negative interval means no timer; only the connections' own reports then reveal a
    // lost link.
    if (*interval <= 0) {
        return;
    }
    later([start, interval = *interval](ZKNetworkDealer& self) {
        // Tested again because the success callback may have closed or restarted the dealer; a
        // timer for start 1 must not be set up once m_start is 2.
        if (!self.m_requester || start != self.m_start) {
            return;
        }
        // The timer has its own queue because heartbeat blocks until the answer or the time-out,
        // which would hold up changes on the dealer's queue. The interval was read before the
        // success callback, so a value set there counts from the next start.
        self.m_heartbeatTimer =
            std::make_unique<plat::DispatchTimer>(plat::DispatchQueue::serial("_sourceTimer.ZKNetworkDealer"),
                                                  double(interval), [weak = self.weak_from_this(), start] {
                                                      if (auto dealer = weak.lock()) {
                                                          dealer->heartbeat(start);
                                                      }
                                                  });
        self.m_heartbeatTimer->start();
    });
}

void ZKNetworkDealer::heartbeat(uint64_t start) {
    ZKJSONRPCMessage message("/jsonrpc", *ZKJSONRPCNotification::create("heartbeat", std::nullopt));
    std::optional<plat::Error> error;
    if (sendHTTPMessage(message, &error)) {
        return;  // any answer counts as alive
    }
    // Other errors leave the link up: only a missing answer ends it.
    if (error && error->domain == ZKSingleConnectionHTTPRequestErrorDomain &&
        error->code == ZKSingleConnectionHTTPRequest::kNoAnswerCode) {
        linkEnded(start);
    }
}

void ZKNetworkDealer::disconnected(uint64_t start) {
    // The connections report from their own queues, which closing them waits for: the end is
    // handled elsewhere.
    plat::DispatchQueue::global().async([weak = weak_from_this(), start] {
        if (auto self = weak.lock()) {
            self->linkEnded(start);
        }
    });
}

void ZKNetworkDealer::linkEnded(uint64_t start) {
    // Closed before the callback runs, so that a start issued from the callback is not met by
    // this close.
    const auto block = m_owner.run([&]() -> ZKFailureBlock {
        // With m_start at 3, a report carrying 2 gets an empty function here, so it neither closes
        // the current link nor runs its callback.
        if (start != m_start) {
            return nullptr;
        }
        closeLinks();
        // Taking the callback out makes it run once: when both connections report the same end,
        // the second report finds it empty.
        return std::exchange(m_disconnectBlock, nullptr);
    });
    if (block) {
        block(std::nullopt);
    }
}

std::optional<plat::http::HttpMessage> ZKNetworkDealer::sendHTTPMessage(const plat::http::HttpMessage& message,
                                                                        std::optional<plat::Error>* error) {
    // The copy keeps the requester alive if the dealer closes during the send, and the blocking
    // send stays off the dealer's queue.
    const auto requester = m_owner.run([this] { return m_requester; });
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
    // Null means that no HTTP answer came; an answer whose body is not a JSON object still gives a
    // response, with all three members empty.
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
    const auto reverse = m_owner.run([this] { return m_reverseConnection; });
    if (reverse) {
        reverse->clearBlockForMethod(method);
    }
}

void ZKNetworkDealer::close() {
    later([](ZKNetworkDealer& self) { self.closeLinks(); });
}

void ZKNetworkDealer::later(std::function<void(ZKNetworkDealer&)> change) {
    plat::postHeld(m_owner, weak_from_this(), std::move(change));
}

void ZKNetworkDealer::closeLinks() {
    // Each part is tested and then reset, so a second call does nothing. The failure callback is
    // left for linkEnded to take.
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
    // Runs the failure callback without closing anything; an end reported afterwards still closes
    // the link but finds no callback.
    const auto block = m_owner.run([this] { return std::exchange(m_disconnectBlock, nullptr); });
    if (block) {
        block(std::nullopt);
    }
}

long ZKNetworkDealer::heartbeatInterval() const {
    return m_owner.run([this] { return m_heartbeatInterval; });
}

void ZKNetworkDealer::setHeartbeatInterval(long seconds) {
    // A running timer keeps the interval it was made with; the new one is read at the next start.
    later([seconds](ZKNetworkDealer& self) { self.m_heartbeatInterval = seconds; });
}

std::string ZKNetworkDealer::serviceEndpoint() const {
    return m_owner.run([this] { return m_serviceEndpoint; });
}

void ZKNetworkDealer::setServiceEndpoint(const std::string& serviceEndpoint) {
    later([serviceEndpoint](ZKNetworkDealer& self) { self.m_serviceEndpoint = serviceEndpoint; });
}

uint32_t ZKNetworkDealer::port() const {
    return m_owner.run([this] { return m_port; });
}

void ZKNetworkDealer::setPort(uint32_t port) {
    later([port](ZKNetworkDealer& self) { self.m_port = port; });
}

long ZKNetworkDealer::counter() const {
    return m_owner.run([this] { return m_counter; });
}

void ZKNetworkDealer::setCounter(long counter) {
    later([counter](ZKNetworkDealer& self) { self.m_counter = counter; });
}
