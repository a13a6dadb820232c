/*
 * Runs a sender's session with a Cast device: it opens the socket, checks it with pings, launches
 * or joins an application and links the added channels to it. Requests go out as JSON with
 * increasing ids, and the RECEIVER_STATUS messages that come back drive the state: what runs on
 * the device, its volume, and whether a pending launch or join is done. Delegate calls are queued
 * for a later turn of the main queue. An established connection comes down through end(), whether
 * closed here, by the device or after a missed ping.
 */
#include "platform/services/cast/DeviceManager.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchTimer.h"
#include "platform/services/cast/CastChannel.h"
#include "platform/services/cast/CastError.h"
#include "platform/services/cast/CastNamespaces.h"
#include "platform/services/cast/Logger.h"

#include <algorithm>

namespace plat::cast {

namespace {

Value typed(const std::string& type) {
    Value payload(Json::objectValue);
    payload["type"] = type;
    return payload;
}

}  // namespace

// Hands out a shared_ptr because connect() and the queued blocks rely on weak_from_this(), which
// needs a shared owner.
std::shared_ptr<DeviceManager> DeviceManager::create(Device device, std::string clientPackageName) {
    return std::shared_ptr<DeviceManager>(new DeviceManager(std::move(device), std::move(clientPackageName)));
}

DeviceManager::DeviceManager(Device device, std::string clientPackageName)
    : m_device(std::move(device)), m_clientPackageName(std::move(clientPackageName)) {}

// By now weak references to this manager have expired, so closing the socket leads to no delegate
// call.
DeviceManager::~DeviceManager() {
    if (m_socket) {
        m_socket->close();
    }
}

// Queues a delegate call instead of making it, so the delegate does not run in the middle of a
// state change here. The block holds the manager weakly and does nothing if it is gone; the
// delegate is looked up at delivery. State may have moved on by then, so callers capture the
// values they report.
template <class Call>
void DeviceManager::report(Call call) {
    std::weak_ptr<DeviceManager> weak = weak_from_this();
    DispatchQueue::main().async([weak, call = std::move(call)] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (auto delegate = self->m_delegate.lock()) {
            call(*self, *delegate);
        }
    });
}

void DeviceManager::connect() {
    if (m_socket) {
        return;
    }
    Logger::log("connect", "Connecting to " + m_device.ipAddress + ":" + std::to_string(m_device.servicePort));
    m_socket = CastSocket::connect(m_device.ipAddress, m_device.servicePort, kConnectTimeout, weak_from_this(),
                                   DispatchQueue::main());
}

void DeviceManager::disconnect() {
    if (!m_socket) {
        return;
    }
    // The closing messages must go out before end(), which clears m_connected, without which
    // sendRaw() drops them.
    if (m_connected) {
        if (m_application) {
            send(m_application->transportID, kConnectionNamespace, typed("CLOSE"));
        }
        send(kReceiverID, kConnectionNamespace, typed("CLOSE"));
    }
    end(std::nullopt);
}

bool DeviceManager::launchApplication(const std::string& applicationID, bool relaunchIfRunning) {
    if (!m_connected) {
        return false;
    }
    if (!relaunchIfRunning && m_running && m_running->applicationID == applicationID) {
        auto running = *m_running;
        std::weak_ptr<DeviceManager> weak = weak_from_this();
        // The application already runs, so no LAUNCH is sent. Connecting waits for a later turn of
        // the queue, so this call returns before the channels are connected; the connection may
        // have ended by then, hence the second check.
        DispatchQueue::main().async([weak, running] {
            if (auto self = weak.lock(); self && self->m_connected) {
                self->connectToApplication(running, false);
            }
        });
        return true;
    }
    Value request = typed("LAUNCH");
    request["appId"] = applicationID;
    request["requestId"] = Json::Int64(m_nextRequestID);
    // Takes the id just written to the request and moves the counter on. m_haveStatus tells
    // whether a missing earlier session means not running or merely unknown, which
    // completesPending() depends on.
    m_pending = Pending{applicationID, m_nextRequestID++, false, m_haveStatus, std::nullopt};
    if (m_running && m_running->applicationID == applicationID) {
        m_pending->sessionBefore = m_running->sessionID;
    }
    send(kReceiverID, kReceiverNamespace, request);
    std::weak_ptr<DeviceManager> weak = weak_from_this();
    // The timer is not cancelled when the launch completes. failPending() compares the id, so a
    // late firing leaves a newer request alone.
    DispatchQueue::main().after(kLaunchTimeout, [weak, requestID = m_pending->requestID] {
        if (auto self = weak.lock()) {
            self->failPending(requestID, CastErrorCode::LaunchFailed, "the device did not answer the launch");
        }
    });
    return true;
}

bool DeviceManager::joinApplication(const std::string& applicationID) {
    if (!m_connected) {
        return false;
    }
    m_pending = Pending{applicationID, m_nextRequestID, true, false, std::nullopt};
    Value request = typed("GET_STATUS");
    request["requestId"] = Json::Int64(m_nextRequestID++);
    send(kReceiverID, kReceiverNamespace, request);
    return true;
}

bool DeviceManager::leaveApplication() {
    if (!m_connected || !m_application) {
        return false;
    }
    // Sent first, because applicationEnded() clears the transport ID. m_running stays, so a later
    // launchApplication() without relaunch can connect again without a LAUNCH.
    send(m_application->transportID, kConnectionNamespace, typed("CLOSE"));
    applicationEnded(std::nullopt);
    return true;
}

bool DeviceManager::stopApplication() {
    if (!m_connected || !m_running) {
        return false;
    }
    Value request = typed("STOP");
    request["sessionId"] = m_running->sessionID;
    request["requestId"] = Json::Int64(m_nextRequestID++);
    // Nothing is torn down here. A later status that lacks the connected session does that, and
    // this flag makes it report no error.
    m_stopRequested = true;
    send(kReceiverID, kReceiverNamespace, request);
    return true;
}

bool DeviceManager::setVolume(float level) {
    if (!m_connected) {
        return false;
    }
    Value request = typed("SET_VOLUME");
    // A level of 1.5 is sent as 1.0. m_volume is left alone until a status reports the new level.
    request["volume"]["level"] = std::clamp(double(level), 0.0, 1.0);
    request["requestId"] = Json::Int64(m_nextRequestID++);
    send(kReceiverID, kReceiverNamespace, request);
    return true;
}

void DeviceManager::addChannel(std::shared_ptr<CastChannel> channel) {
    if (!channel || std::find(m_channels.begin(), m_channels.end(), channel) != m_channels.end()) {
        return;
    }
    m_channels.push_back(channel);
    if (m_application) {
        channel->connectChannel(senderTo(m_application->transportID));
    }
}

void DeviceManager::removeChannel(const std::shared_ptr<CastChannel>& channel) {
    auto found = std::find(m_channels.begin(), m_channels.end(), channel);
    if (found != m_channels.end()) {
        m_channels.erase(found);
        channel->disconnectChannel();
    }
}

Value DeviceManager::connectMessage() const {
    Value connect = typed("CONNECT");
    connect["origin"] = Value(Json::objectValue);
    connect["userAgent"] = m_clientPackageName;
    return connect;
}

CastChannel::Sender DeviceManager::senderTo(const std::string& transportID) {
    std::weak_ptr<DeviceManager> weak = weak_from_this();
    return [weak, transportID](const std::string& nameSpace, const std::string& text) {
        if (auto self = weak.lock()) {
            self->sendRaw(transportID, nameSpace, text);
        }
    };
}

void DeviceManager::send(const std::string& destination, const std::string& nameSpace, const Value& payload) {
    sendRaw(destination, nameSpace, writeJson(payload));
}

void DeviceManager::sendRaw(const std::string& destination, const std::string& nameSpace, const std::string& text) {
    // Messages are dropped silently unless the TLS connection is up, which is why m_connected is
    // set before the first send.
    if (m_socket && m_connected) {
        m_socket->send(CastMessage::text(kSenderID, destination, nameSpace, text));
    }
}

void DeviceManager::castSocketDidConnect(CastSocket&) {
    m_connected = true;
    // CONNECT opens the virtual connection to the receiver and has to come before the requests
    // made over it.
    send(kReceiverID, kConnectionNamespace, connectMessage());
    Value status = typed("GET_STATUS");
    status["requestId"] = Json::Int64(m_nextRequestID++);
    send(kReceiverID, kReceiverNamespace, status);
    std::weak_ptr<DeviceManager> weak = weak_from_this();
    m_heartbeat = std::make_unique<DispatchTimer>(
        DispatchQueue::main(), kHeartbeatInterval,
        [weak] {
            if (auto self = weak.lock()) {
                self->heartbeat();
            }
        },
        kHeartbeatInterval);
    m_heartbeat->start();
    Logger::log("castSocketDidConnect", "Connected to " + m_device.friendlyName);
    report([](DeviceManager& self, DeviceManagerDelegate& delegate) { delegate.deviceManagerDidConnect(self); });
}

void DeviceManager::heartbeat() {
    if (!m_connected) {
        return;
    }
    // Still set means no PONG has come since the last ping. One sent 0.6 of an interval late is
    // 0.4 of an interval old here and gets another tick.
    if (m_pingSentAt) {
        // A ping that went out late, just before this tick, is judged at the next one.
        if (Clock::now() - *m_pingSentAt < kHeartbeatInterval / 2) {
            return;
        }
        Logger::log("heartbeat", "No answer to the last ping");
        end(castError(CastErrorCode::HeartbeatTimeout, "the device stopped answering"));
        return;
    }
    m_pingSentAt = Clock::now();
    send(kReceiverID, kHeartbeatNamespace, typed("PING"));
}

void DeviceManager::castSocketDidReceive(CastSocket&, const CastMessage& message) {
    if (message.payloadType != CastMessage::PayloadType::String) {
        return;
    }
    if (message.nameSpace != kHeartbeatNamespace && message.nameSpace != kConnectionNamespace &&
        message.nameSpace != kReceiverNamespace) {
        // An application's own namespaces: only from the application connected to.
        if (m_application && message.sourceId == m_application->transportID) {
            // Iterates over a copy, because a handler may add or remove channels and so invalidate
            // iterators into m_channels. A channel removed by an earlier handler still gets this
            // message.
            auto channels = m_channels;
            for (const auto& channel : channels) {
                if (channel->protocolNamespace() == message.nameSpace) {
                    channel->didReceiveTextMessage(message.payloadUtf8);
                }
            }
        }
        return;
    }
    auto payload = parseJson(message.payloadUtf8, true);
    if (!payload || !payload->isObject() || !(*payload)["type"].isString()) {
        return;
    }
    std::string type = (*payload)["type"].asString();
    if (message.nameSpace == kHeartbeatNamespace) {
        if (type == "PING") {
            send(message.sourceId, kHeartbeatNamespace, typed("PONG"));
        } else if (type == "PONG") {
            m_pingSentAt.reset();
        }
    } else if (message.nameSpace == kConnectionNamespace) {
        if (type != "CLOSE") {
            return;
        }
        if (message.sourceId == kReceiverID) {
            end(castError(CastErrorCode::Disconnected, "the device closed the connection"));
        } else if (m_application && message.sourceId == m_application->transportID) {
            applicationEnded(castError(CastErrorCode::ApplicationNotRunning, "the application closed the connection"));
        }
    } else if (type == "RECEIVER_STATUS") {
        receiverStatus(*payload);
    } else if (type == "LAUNCH_ERROR" || type == "INVALID_REQUEST") {
        receiverError(*payload);
    }
}

// Order matters: m_running is renewed first, then volume and status are reported, then a vanished
// application is ended, and a pending request is settled last. So a relaunch is reported as the
// old session's end followed by the new connection.
void DeviceManager::receiverStatus(const Value& reply) {
    const Value& status = reply["status"];
    m_haveStatus = true;
    std::optional<ApplicationMetadata> running;
    if (status["applications"].isArray() && !status["applications"].empty()) {
        running = ApplicationMetadata::fromJson(status["applications"][0]);
    }
    m_running = running;
    if (status["volume"].isObject()) {
        float level = status["volume"]["level"].isNumeric() ? status["volume"]["level"].asFloat() : m_volume;
        bool muted = status["volume"]["muted"].isBool() ? status["volume"]["muted"].asBool() : m_muted;
        // m_haveVolume lets the first volume through even if it equals the initial values; after
        // that only changes are reported.
        if (!m_haveVolume || level != m_volume || muted != m_muted) {
            m_haveVolume = true;
            m_volume = level;
            m_muted = muted;
            report([level, muted](DeviceManager& self, DeviceManagerDelegate& delegate) {
                delegate.deviceManagerVolumeDidChange(self, level, muted);
            });
        }
    }
    report([running](DeviceManager& self, DeviceManagerDelegate& delegate) {
        delegate.deviceManagerDidReceiveStatusForApplication(self, running);
    });

    if (m_application && (!running || running->sessionID != m_application->sessionID)) {
        std::optional<Error> error;
        if (!m_stopRequested) {
            error = castError(CastErrorCode::ApplicationNotRunning, "the application stopped");
        }
        applicationEnded(error);
    }
    if (!running) {
        m_stopRequested = false;
    }
    if (m_pending) {
        long requestID = reply["requestId"].isIntegral() ? long(reply["requestId"].asInt64()) : 0;
        // For a join, the answer to its own GET_STATUS is final, and it fails if the application
        // is not shown. A launch keeps waiting for a later status, an error or the timeout.
        if (completesPending(requestID, running)) {
            bool launched = !m_pending->join;
            m_pending.reset();
            connectToApplication(*running, launched);
        } else if (requestID == m_pending->requestID && m_pending->join) {
            m_pending.reset();
            report([](DeviceManager& self, DeviceManagerDelegate& delegate) {
                delegate.deviceManagerDidFailToConnectToApplication(
                    self, castError(CastErrorCode::ApplicationNotRunning, "the application is not running"));
            });
        }
    }
}

// Decides whether a status settles the pending request. A join accepts any status that shows the
// application. A launch accepts its own answer, or another status once the earlier session is
// known. Say the launch is request 5 and session A was running: a status with id 3 records A and
// returns false, one with id 0 still showing A is ignored, and one with id 0 showing session B
// completes the launch.
bool DeviceManager::completesPending(long requestID, const std::optional<ApplicationMetadata>& running) {
    const bool shown = running && running->applicationID == m_pending->applicationID;
    if (m_pending->join || requestID == m_pending->requestID) {
        return shown;
    }
    if (requestID > 0 && requestID < m_pending->requestID) {
        // The answer to a request sent before the launch: the state the launch found.
        m_pending->knownBefore = true;
        m_pending->sessionBefore = shown ? std::optional<std::string>(running->sessionID) : std::nullopt;
        return false;
    }
    // An empty sessionBefore differs from every session ID, so if the application was known not to
    // run before, its first appearance completes the launch.
    return shown && m_pending->knownBefore && running->sessionID != m_pending->sessionBefore;
}

void DeviceManager::receiverError(const Value& reply) {
    long requestID = reply["requestId"].isIntegral() ? long(reply["requestId"].asInt64()) : 0;
    std::string reason = reply["reason"].isString() ? reply["reason"].asString() : reply["type"].asString();
    // An INVALID_REQUEST about another request, such as a volume change, has a different id and is
    // dropped by failPending().
    failPending(requestID, CastErrorCode::LaunchFailed, reason);
}

void DeviceManager::failPending(long requestID, CastErrorCode code, const std::string& reason) {
    if (!m_connected || !m_pending || requestID != m_pending->requestID) {
        return;
    }
    m_pending.reset();
    report([code, reason](DeviceManager& self, DeviceManagerDelegate& delegate) {
        delegate.deviceManagerDidFailToConnectToApplication(self, castError(code, reason));
    });
}

void DeviceManager::connectToApplication(const ApplicationMetadata& application, bool launched) {
    // Moving to another transport ends the old application first, without an error. With the same
    // transport, the channels are connected again with no disconnect in between.
    if (m_application && m_application->transportID != application.transportID) {
        applicationEnded(std::nullopt);
    }
    m_application = application;
    send(application.transportID, kConnectionNamespace, connectMessage());
    auto channels = m_channels;
    for (const auto& channel : channels) {
        channel->connectChannel(senderTo(application.transportID));
    }
    Logger::log("connectToApplication", "Connected to application " + application.applicationID);
    report([application, launched](DeviceManager& self, DeviceManagerDelegate& delegate) {
        delegate.deviceManagerDidConnectToCastApplication(self, application, application.sessionID, launched);
    });
}

void DeviceManager::applicationEnded(const std::optional<Error>& error) {
    if (!m_application) {
        return;
    }
    // Cleared before the channels are told, so a channel added from one of their callbacks is not
    // linked to the application that just ended.
    m_application.reset();
    auto channels = m_channels;
    for (const auto& channel : channels) {
        channel->disconnectChannel();
    }
    report([error](DeviceManager& self, DeviceManagerDelegate& delegate) {
        delegate.deviceManagerDidDisconnectFromApplication(self, error);
    });
}

void DeviceManager::castSocketDidDisconnect(CastSocket& socket, const std::optional<Error>& error) {
    if (&socket != m_socket.get()) {
        return;  // a connection this manager already ended
    }
    if (!m_connected) {
        Error failure = error ? *error : castError(CastErrorCode::Network, "could not connect");
        m_socket.reset();
        report([failure](DeviceManager& self, DeviceManagerDelegate& delegate) {
            delegate.deviceManagerDidFailToConnect(self, failure);
        });
        return;
    }
    end(error ? error : std::optional<Error>(castError(CastErrorCode::Disconnected, "connection ended")));
}

// Resets the connection's state but leaves m_nextRequestID counting, so a launch timer from an
// earlier connection cannot match a request of a new one. The loss of the application is not
// reported separately; the delegate hears of the disconnect alone.
void DeviceManager::end(const std::optional<Error>& error) {
    bool wasConnected = m_connected;
    m_connected = false;
    m_heartbeat.reset();
    m_pingSentAt.reset();
    m_pending.reset();
    m_running.reset();
    m_haveStatus = false;
    m_stopRequested = false;
    if (m_application) {
        m_application.reset();
        auto channels = m_channels;
        for (const auto& channel : channels) {
            channel->disconnectChannel();
        }
    }
    // m_socket is emptied before close(), so a disconnect the socket then reports fails the
    // comparison in castSocketDidDisconnect() and is not reported twice.
    if (auto socket = std::move(m_socket)) {
        socket->close();
    }
    if (!wasConnected) {
        report([error](DeviceManager& self, DeviceManagerDelegate& delegate) {
            delegate.deviceManagerDidFailToConnect(
                self, error ? *error : castError(CastErrorCode::Network, "connection cancelled"));
        });
        return;
    }
    Logger::log("end", "Disconnected from " + m_device.friendlyName);
    report([error](DeviceManager& self, DeviceManagerDelegate& delegate) {
        delegate.deviceManagerDidDisconnect(self, error);
    });
}

}  // namespace plat::cast
