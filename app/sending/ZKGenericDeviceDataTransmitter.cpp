/*
 * Keeps the control channel to one receiver at a time: it connects, trades JSON-RPC with the
 * receiver, and turns what arrives into delegate calls, answers and the opening of the picture
 * path. Sends funnel through sendThroughHost, which needs a connected device with a remote host.
 * Messages come in at didReceiveMessage and didReceiveJsonrpcMessage, which ignore other hosts and
 * pass the rest to the listeners, the dispatcher or the proxy client. The stored connect callbacks
 * double as state: a filled failure slot means a connect is still in progress. Handlers and the
 * connected device must be in place before the host is listened to.
 */
#include "app/sending/ZKGenericDeviceDataTransmitter.h"

#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKJSONRPCDispatcher.h"
#include "app/receivers/ZKJSONRPCNotification.h"
#include "app/receivers/ZKJSONRPCProxyClient.h"
#include "app/receivers/ZKJSONRPCResponse.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"

namespace {

// Compared in askHost: a guest's delegate is told to wait, while other roles skip that call and
// still send the request.
const std::string kGuestRole = "guest";

// A text member of a JSON object; any other type counts as absent.
std::optional<std::string> textMember(const std::optional<plat::Value>& object, const std::string& key) {
    // Requests may carry no parameters and responses no result, so an empty optional is an
    // ordinary case here.
    if (!object || !object->isObject()) {
        return std::nullopt;
    }
    const plat::Value* member = plat::findMember(*object, key);
    // The optional type is spelled out because a plain string and std::nullopt have no common type
    // for the conditional.
    return member && member->isString() ? std::optional<std::string>(member->asString()) : std::nullopt;
}

std::optional<std::string> textParam(const std::shared_ptr<ZKJSONRPCRequest>& request, const std::string& key) {
    return textMember(request->parameters(), key);
}

// Both codes share one text, so a caller tells a missing device (1000) from a timeout or a lost
// connection (1001) by the code alone.
plat::Error connectError(long code) {
    return {kZKGenericDeviceDataTransmitterErrorDomain, code, plat::localized("Fail to connect to remote device."), {}};
}

// Internal sends pass nullptr for their callbacks, so the test is needed here and in fail().
void succeed(const ZKTransmitterBlock& success) {
    if (success) {
        success();
    }
}

// Carries no error: the caller learns that the send failed, not why.
void fail(const ZKTransmitterFailureBlock& failure) {
    if (failure) {
        failure(std::nullopt);
    }
}

}  // namespace

// The dispatcher and proxy client are made once and reused over reconnects, so handlers of one
// connect stay registered until they are cleared.
ZKGenericDeviceDataTransmitter::ZKGenericDeviceDataTransmitter(uint16_t projectorPort, uint16_t webPort)
    : m_jrpcDispatcher(ZKJSONRPCDispatcher::create()),
      m_jrpcProxyClient(ZKJSONRPCProxyClient::create()),
      m_projectorPort(projectorPort),
      m_webPort(webPort) {}

// The display ends first, while the device record is still set. Code reached from here must not
// call self(), since shared_from_this() throws once the last owner is gone; disconnectRemoteDevice
// keeps to that.
ZKGenericDeviceDataTransmitter::~ZKGenericDeviceDataTransmitter() {
    stopWifiDisplay();
    disconnectRemoteDevice();
}

std::shared_ptr<ZKGenericDeviceDataTransmitter> ZKGenericDeviceDataTransmitter::create(uint16_t projectorPort,
                                                                                       uint16_t webPort) {
    // std::make_shared cannot reach the protected constructor, hence the plain new.
    return std::shared_ptr<ZKGenericDeviceDataTransmitter>(new ZKGenericDeviceDataTransmitter(projectorPort, webPort));
}

std::shared_ptr<ZKGenericDeviceDataTransmitter> ZKGenericDeviceDataTransmitter::self() {
    return std::static_pointer_cast<ZKGenericDeviceDataTransmitter>(shared_from_this());
}

// Null when nothing is connected and also when the device is not a ZKGenericDevice; callers treat
// both as having no channel.
std::shared_ptr<ZKRemoteHost> ZKGenericDeviceDataTransmitter::remoteHost() const {
    const auto device = std::dynamic_pointer_cast<ZKGenericDevice>(connectedDevice());
    return device ? device->remoteHost() : nullptr;
}

plat::Value ZKGenericDeviceDataTransmitter::deviceDescription() const {
    plat::Value description(Json::objectValue);
    // The block writes to a local that the following lines use, so it relies on onQueue having run
    // the block before it returns.
    onQueue([&] { description["hostname"] = m_hostname.value_or("Device"); });
    // Indexing creates the missing objects on the way, which gives
    // {"capability":{"host_control":{"version":1}}} beside the hostname.
    description["capability"]["host_control"]["version"] = 1;
    return description;
}

void ZKGenericDeviceDataTransmitter::connectToRemoteDevice(
    const std::shared_ptr<ZKPrototypeDevice>& device, ZKConnectSuccessBlock success, ZKConnectFailureBlock failure,
    std::weak_ptr<ZKDataTransmitterHostControlDelegate> hostControlDelegate, const plat::Value& userInfo) {
    if (!device) {
        if (failure) {
            failure(connectError(kConnectError), nullptr);
        }
        return;
    }
    // The earlier connection goes before new state is stored; the other way round,
    // disconnectRemoteDevice would clear the new device and its handlers.
    if (connectedDevice()) {
        stopWifiDisplay();
        disconnectRemoteDevice();
    }
    // Stored before the host is listened to, so a timeout or disconnect message finds it.
    // didReceiveMessage also reads a filled slot as "still connecting".
    storeBlock(m_remoteConnectFailureBlock, std::move(failure));
    setHostControlDelegate(std::move(hostControlDelegate));
    // A failed connect leaves its handlers behind; start from none.
    m_jrpcDispatcher->clearAllRegisteredBlock();
    // Must come before addMessageListener, or an early "common.assign_role" would find no handler
    // and the connect would not complete.
    registerBlockToJRPCDispatcher();
    // remoteHost() is derived from this record. Until it is set, sends fail and incoming messages
    // are dropped as coming from a foreign host.
    setConnectedDevice(device);
    if (const auto host = remoteHost()) {
        // The host gets the transmitter itself as its listener; listeners added by callers sit in
        // m_listeners and are reached through dispatchMessage.
        host->addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener>(self()));
    }
    // A mask of 0x800003 contains the bit and goes on to wait for the role; 0x000003 does not, so
    // success runs within this call.
    if ((device->serviceBitMask() & kHostControlBit) == 0) {
        if (success) {
            success(device);
            storeBlock(m_remoteConnectFailureBlock, ZKConnectFailureBlock());
        }
        return;
    }
    plat::logDebug("HOST_CONTROL_ON");
    setupHeartbeat();
    // Kept for didGetService, which runs it after the role and the service answer have arrived.
    storeBlock(m_remoteConnectSuccessBlock, std::move(success));
    // The three texts are replaced together: an object that lacks "os" clears an earlier m_os,
    // while a userInfo that is no object leaves all three unchanged. They are copied into the
    // block because userInfo is a reference that may be gone when the block runs.
    if (userInfo.isObject()) {
        later([this, hostname = textMember(userInfo, "hostname"), os = textMember(userInfo, "os"),
               country = textMember(userInfo, "country")] {
            m_hostname = hostname;
            m_os = os;
            m_country = country;
        });
    }
    // Sent after the block above is queued, because deviceDescription() reads m_hostname.
    sendRequest("common.set_device_description", deviceDescription(), nullptr);
}

// Works with nothing connected too. The connect callbacks are neither run nor emptied here;
// didReceiveMessage settles them afterwards through failConnect.
void ZKGenericDeviceDataTransmitter::disconnectRemoteDevice() {
    std::unique_ptr<plat::DispatchTimer> heartbeat;
    // Moving the timer out leaves the member null, so a second call cancels nothing and
    // setupHeartbeat can make a new timer at the next connect.
    onQueue([&] { heartbeat = std::move(m_heartbeatTimer); });
    if (heartbeat) {
        heartbeat->cancel();
    }
    // Closed before the device is cleared, because remoteHost() returns null from then on.
    if (const auto host = remoteHost()) {
        host->close();
    }
    setConnectedDevice(nullptr);
    m_jrpcDispatcher->clearAllRegisteredBlock();
}

// Runs send and one of the callbacks on the calling thread before returning, which is why callers'
// lambdas may capture by reference. Success means that a host was there and the call returned, not
// that the receiver got the message.
void ZKGenericDeviceDataTransmitter::sendThroughHost(const std::function<void(ZKRemoteHost&)>& send,
                                                     const ZKTransmitterBlock& success,
                                                     const ZKTransmitterFailureBlock& failure) {
    if (const auto host = remoteHost()) {
        send(*host);
        succeed(success);
    } else {
        fail(failure);
    }
}

void ZKGenericDeviceDataTransmitter::sendKey(int64_t key, ZKTransmitterBlock success,
                                             ZKTransmitterFailureBlock failure) {
    sendThroughHost([key](ZKRemoteHost& host) { host.sendKey(key); }, success, failure);
}

void ZKGenericDeviceDataTransmitter::sendVendorKey(int64_t key, ZKTransmitterBlock success,
                                                   ZKTransmitterFailureBlock failure) {
    sendThroughHost([key](ZKRemoteHost& host) { host.sendVendorKey(key); }, success, failure);
}

void ZKGenericDeviceDataTransmitter::sendJSONRPCMessage(const std::string& message, ZKTransmitterBlock success,
                                                        ZKTransmitterFailureBlock failure) {
    sendThroughHost([&message](ZKRemoteHost& host) { host.sendJSONRPCMessage(message); }, success, failure);
}

// A null object, or one that yields no text, fails here without reaching the host.
void ZKGenericDeviceDataTransmitter::sendJSONRPCOBject(const std::shared_ptr<ZKJSONRPCObject>& object,
                                                       ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) {
    const auto text = object ? object->JSONRPCMessage() : std::nullopt;
    if (!text) {
        fail(failure);
        return;
    }
    sendJSONRPCMessage(*text, std::move(success), std::move(failure));
}

void ZKGenericDeviceDataTransmitter::addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener> listener,
                                                        ZKTransmitterBlock success, ZKTransmitterFailureBlock failure) {
    // The host is unused and serves as a gate: with no connected receiver the listener is not
    // added and failure runs.
    sendThroughHost([&](ZKRemoteHost&) { m_listeners.add(listener); }, success, failure);
}

void ZKGenericDeviceDataTransmitter::removeMessageListener(const ZKRemoteHostMessageListener* listener,
                                                           ZKTransmitterBlock success,
                                                           ZKTransmitterFailureBlock failure) {
    // Same gate as for adding: without a host the set stays as it is and failure runs.
    sendThroughHost([&](ZKRemoteHost&) { m_listeners.remove(listener); }, success, failure);
}

void ZKGenericDeviceDataTransmitter::dispatchMessage(const std::string& message, ZKTransmitterBlock success,
                                                     ZKTransmitterFailureBlock failure) {
    sendThroughHost(
        [&](ZKRemoteHost& host) {
            const auto shared = host.shared_from_this();
            // Walking a snapshot lets a listener add or remove listeners from within
            // didReceiveMessage without upsetting the loop.
            for (const auto& listener : m_listeners.snapshot()) {
                listener->didReceiveMessage(message, shared);
            }
        },
        success, failure);
}

void ZKGenericDeviceDataTransmitter::registerReceivingMessageBlock(ZKReceivingMessageBlock block) {
    storeBlock(m_receivingMessageBlock, std::move(block));
}

// The three callbacks leave together and unrun, so a start that was withdrawn or denied reports
// nothing through them.
void ZKGenericDeviceDataTransmitter::dropStartBlocks() {
    later([this] {
        m_connectionSuccessBlock = nullptr;
        m_connectionFailureBlock = nullptr;
        m_afterDisconnectBlock = nullptr;
    });
}

void ZKGenericDeviceDataTransmitter::cancelRequest() {
    dropStartBlocks();
    // No answer handler is given: the request counts as withdrawn whatever the receiver replies.
    sendRequest("common.cancel_request_stream", std::nullopt, nullptr);
}

void ZKGenericDeviceDataTransmitter::setupHeartbeat() {
    // The timer belongs to the transmitter. A strong capture would let the timer keep its owner
    // alive, and the destructor that cancels it would not run.
    std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
    onQueue([&] {
        // A repeated call keeps the running timer, so beats are not doubled.
        if (m_heartbeatTimer) {
            return;
        }
        // The timer's first beat runs on the global queue, after this block.
        m_heartbeatTimer =
            std::make_unique<plat::DispatchTimer>(plat::DispatchQueue::global(), kHeartbeatInterval, [weak] {
                if (const auto transmitter = weak.lock()) {
                    transmitter->sendJSONRPCOBject(ZKJSONRPCNotification::create("heartbeat", std::nullopt), nullptr,
                                                   nullptr);
                }
            });
        m_heartbeatTimer->start();
    });
}

// Sending and answering use separate blocks: the proxy client hands the new request to the first,
// and a response passed to receiveResponse comes back through the second. A failed send is not
// reported to the caller, as both send callbacks are nullptr.
void ZKGenericDeviceDataTransmitter::sendRequest(
    const std::string& method, std::optional<plat::Value> params,
    std::function<void(const std::shared_ptr<ZKJSONRPCResponse>&)> answer) {
    // Held weakly because the transmitter owns the proxy client, which may keep these blocks while
    // a request is open.
    std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
    m_jrpcProxyClient->newRequest(
        method, std::move(params),
        [weak](const std::shared_ptr<ZKJSONRPCRequest>& request) {
            if (const auto transmitter = weak.lock()) {
                transmitter->sendJSONRPCOBject(request, nullptr, nullptr);
            }
        },
        [answer = std::move(answer)](const std::shared_ptr<ZKJSONRPCResponse>& response,
                                     const std::shared_ptr<ZKJSONRPCRequest>&) {
            if (answer) {
                answer(response);
            }
        });
}

// The request's own id is copied into the response, which is how the receiver matches the two; the
// empty second argument stands for no error.
void ZKGenericDeviceDataTransmitter::respond(const std::shared_ptr<ZKJSONRPCRequest>& request, plat::Value result) {
    sendJSONRPCOBject(ZKJSONRPCResponse::create(std::move(result), std::nullopt, request->aId()), nullptr, nullptr);
}

// Needed for each connect, since disconnecting clears the dispatcher. The handlers hold the
// transmitter weakly because it owns the dispatcher that stores them; a strong capture would form
// a cycle.
void ZKGenericDeviceDataTransmitter::registerBlockToJRPCDispatcher() {
    std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
    // This helper captures by reference because it is used within this method alone. The block it
    // registers copies the weak pointer and the method pointer, as it outlives the call.
    const auto onRequest = [&](const std::string& method, void (ZKGenericDeviceDataTransmitter::*handle)(
                                                              const std::shared_ptr<ZKJSONRPCRequest>&)) {
        m_jrpcDispatcher->registerBlockForRequest(
            [weak, handle](const std::shared_ptr<ZKJSONRPCRequest>& request, const std::any&) {
                if (const auto transmitter = weak.lock()) {
                    ((*transmitter).*handle)(request);
                }
            },
            method);
    };
    onRequest("common.assign_role", &ZKGenericDeviceDataTransmitter::assignRole);
    onRequest("common.ask_request_stream", &ZKGenericDeviceDataTransmitter::askRequestStream);
    onRequest("common.cancel_request_stream", &ZKGenericDeviceDataTransmitter::cancelRequestStream);
    onRequest("common.answer_request_stream", &ZKGenericDeviceDataTransmitter::answerRequestStream);
    // Gives on request the same description that a host-control connect sends unasked.
    m_jrpcDispatcher->registerBlockForRequest(
        [weak](const std::shared_ptr<ZKJSONRPCRequest>& request, const std::any&) {
            if (const auto transmitter = weak.lock()) {
                transmitter->respond(request, transmitter->deviceDescription());
            }
        },
        "common.get_device_description");
    // The receiver's wish is passed on and nothing is closed here; whether to disconnect is left
    // to the delegate. A notification gets no response.
    m_jrpcDispatcher->registerBlockForNotification(
        [weak](const std::shared_ptr<ZKJSONRPCNotification>&, const std::any&) {
            if (const auto transmitter = weak.lock()) {
                using D = ZKDataTransmitterHostControlDelegate;
                // Host-control events come in two forms, one that is handed the transmitter and
                // one that is not, each paired with the test for whether the delegate implements
                // it.
                callHostControlDelegate(
                    transmitter->hostControlDelegate(), &D::respondsToTransmitterHostControlDidAskedToDisconnect,
                    [&](D& d) { d.transmitterHostControlDidAskedToDisconnect(transmitter); },
                    &D::respondsToHostControlDidReceiveAskToDisconnect,
                    [](D& d) { d.hostControlDidReceiveAskToDisconnect(); });
            }
        },
        "common.disconnect");
}

void ZKGenericDeviceDataTransmitter::assignRole(const std::shared_ptr<ZKJSONRPCRequest>& request) {
    respond(request, 0);
    const auto role = textParam(request, "role");
    // Stored before "common.get_service" goes out, because didGetService reports role() to the
    // delegate. A missing role overwrites an earlier one with nothing.
    setRole(role);
    plat::Value params(Json::objectValue);
    if (role) {
        params["role"] = *role;
    }
    // Fills in what the connect's userInfo did not supply. With role "guest" and no userInfo the
    // parameters are {"role":"guest","os":"ios","country":"tw"}.
    onQueue([&] {
        params["os"] = m_os.value_or("ios");
        params["country"] = m_country.value_or("tw");
    });
    std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
    sendRequest("common.get_service", params, [weak](const std::shared_ptr<ZKJSONRPCResponse>& response) {
        if (const auto transmitter = weak.lock()) {
            transmitter->didGetService(response);
        }
    });
}

// Last step of a host-control connect. A response without an object as its result leaves the
// device's features untouched, yet the delegate and the waiting success callback still run.
void ZKGenericDeviceDataTransmitter::didGetService(const std::shared_ptr<ZKJSONRPCResponse>& response) {
    const auto device = connectedDevice();
    if (device && response->result() && response->result()->isObject()) {
        ZKPrototypeDevice::StringDictionary features;
        for (const auto& key : response->result()->getMemberNames()) {
            // Members that are not text are skipped: {"x":"1","y":2} yields one feature, x with
            // the value "1".
            if (const auto value = textMember(response->result(), key)) {
                features[key] = *value;
            }
        }
        device->setBitmaskDictionary(std::move(features));
    }
    using D = ZKDataTransmitterHostControlDelegate;
    const auto transmitter = self();
    callHostControlDelegate(
        hostControlDelegate(), &D::respondsToTransmitterHostControlRoleDidChange,
        [&](D& d) { d.transmitterHostControlRoleDidChange(transmitter); }, &D::respondsToHostControlRoleAssigned,
        [&](D& d) { d.hostControlRoleAssigned(role().value_or("")); });
    // Taking the block empties its slot, so a role assigned again later reaches the delegate but
    // does not run success twice.
    if (const auto success = takeBlock(m_remoteConnectSuccessBlock)) {
        // Emptied before success runs, so a timeout message from here on no longer counts as a
        // failed connect.
        storeBlock(m_remoteConnectFailureBlock, ZKConnectFailureBlock());
        success(connectedDevice());
    }
}

// The user's decision may come long after this returns, so it travels as a separate
// "common.answer_request_stream" request, while this request is answered with "wait".
void ZKGenericDeviceDataTransmitter::askRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request) {
    const auto address = textParam(request, "ip_address");
    const auto name = textParam(request, "hostname").value_or("");
    std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
    // Keeps its own copy of the address and a weak transmitter, so it can be called after this
    // method has ended; once the transmitter is gone it does nothing.
    const ZKHostControlCompletionBlock completion = [weak, address](bool allow) {
        if (const auto transmitter = weak.lock()) {
            plat::Value params(Json::objectValue);
            params["result"] = allow ? "allow" : "deny";
            if (address) {
                params["ip_address"] = *address;
            }
            transmitter->sendRequest("common.answer_request_stream", params, nullptr);
        }
    };
    using D = ZKDataTransmitterHostControlDelegate;
    const auto transmitter = self();
    // The delegate gets an empty text for a missing address, while messages to the receiver leave
    // the member out.
    const std::string guest = address.value_or("");
    const auto later = callHostControlDelegate(
        hostControlDelegate(), &D::respondsToTransmitterHostControlDidReceiveAskRequestStream,
        [&](D& d) { return d.transmitterHostControlDidReceiveAskRequestStream(transmitter, guest, name, completion); },
        &D::respondsToHostControlDidReceiveAskRequestStreamFromClient,
        [&](D& d) { return d.hostControlDidReceiveAskRequestStreamFromClient(guest, name, completion); });
    // The delegate's true means that it will decide later. An empty result, with no return value
    // from the delegate, counts as false and sends no "wait".
    if (later.value_or(false)) {
        plat::Value result(Json::objectValue);
        result["result"] = "wait";
        if (address) {
            result["ip_address"] = *address;
        }
        respond(request, result);
    }
}

void ZKGenericDeviceDataTransmitter::cancelRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request) {
    const std::string guest = textParam(request, "ip_address").value_or("");
    using D = ZKDataTransmitterHostControlDelegate;
    const auto transmitter = self();
    callHostControlDelegate(
        hostControlDelegate(), &D::respondsToTransmitterHostControlDidReceiveCancelRequestStream,
        [&](D& d) { d.transmitterHostControlDidReceiveCancelRequestStream(transmitter, guest); },
        &D::respondsToHostControlDidReceiveCancelRequestStreamFromClient,
        [&](D& d) { d.hostControlDidReceiveCancelRequestStreamFromClient(guest); });
    // Sent after the delegate call has returned, whether or not the delegate implements the event.
    respond(request, 0);
}

void ZKGenericDeviceDataTransmitter::answerRequestStream(const std::shared_ptr<ZKJSONRPCRequest>& request) {
    // An empty optional is unequal to any text, so a missing or non-text "result" is a denial just
    // as "deny" is.
    if (textParam(request, "result") != "allow") {
        tellDenied();
        return;
    }
    using D = ZKDataTransmitterHostControlDelegate;
    const auto transmitter = self();
    callHostControlDelegate(
        hostControlDelegate(), &D::respondsToTransmitterHostControlHostDidAcceptRequest,
        [&](D& d) { d.transmitterHostControlHostDidAcceptRequest(transmitter); },
        &D::respondsToHostControlHostDidAcceptRequest, [](D& d) { d.hostControlHostDidAcceptRequest(); });
    adaptToDPFSender();
    respond(request, 0);
}

// Shared by both ways a denial arrives: as the response to "common.request_stream" and as a later
// "common.answer_request_stream". The start callbacks are dropped unrun, so the delegate call is
// what reports the denial.
void ZKGenericDeviceDataTransmitter::tellDenied() {
    using D = ZKDataTransmitterHostControlDelegate;
    const auto transmitter = self();
    callHostControlDelegate(
        hostControlDelegate(), &D::respondsToTransmitterHostControlDenyFromHost,
        [&](D& d) { d.transmitterHostControlDenyFromHost(transmitter); }, &D::respondsToHostControlDenyFromHost,
        [](D& d) { d.hostControlDenyFromHost(); });
    dropStartBlocks();
}

void ZKGenericDeviceDataTransmitter::askHost(const std::string& role) {
    // The delegate hears "wait" before the request goes out, so a quick answer cannot overtake it.
    if (role == kGuestRole) {
        using D = ZKDataTransmitterHostControlDelegate;
        const auto transmitter = self();
        callHostControlDelegate(
            hostControlDelegate(), &D::respondsToTransmitterHostControlWaitForResponse,
            [&](D& d) { d.transmitterHostControlWaitForResponse(transmitter); },
            &D::respondsToHostControlWaitForResponse, [](D& d) { d.hostControlWaitForResponse(); });
    }
    std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
    sendRequest("common.request_stream", std::nullopt, [weak](const std::shared_ptr<ZKJSONRPCResponse>& response) {
        const auto transmitter = weak.lock();
        if (!transmitter) {
            return;
        }
        // An exact "allow" or "deny" settles the start here. Another answer, such as "wait",
        // changes nothing, and the decision then comes in through answerRequestStream.
        const auto answer = textMember(response->result(), "result");
        if (answer == "allow") {
            transmitter->adaptToDPFSender();
        } else if (answer == "deny") {
            transmitter->tellDenied();
        }
    });
}

// The success slot is emptied first and the failure block is taken out of its slot, so a connect
// reports one outcome. A disconnect message after a timeout finds the slot empty and reports
// nothing more.
void ZKGenericDeviceDataTransmitter::failConnect(const std::shared_ptr<ZKPrototypeDevice>& device) {
    storeBlock(m_remoteConnectSuccessBlock, ZKConnectSuccessBlock());
    if (const auto failure = takeBlock(m_remoteConnectFailureBlock)) {
        failure(connectError(kConnectTimeoutError), device);
    }
}

void ZKGenericDeviceDataTransmitter::didReceiveMessage(const std::string& message,
                                                       const std::shared_ptr<ZKRemoteHost>& host) {
    // A receiver connected earlier may still be heard; only the connected one counts.
    if (!host || host != remoteHost()) {
        return;
    }
    // Listeners hear the message before it is acted on. After disconnectRemoteDevice there is no
    // host, and dispatchMessage would reach nobody.
    dispatchMessage(message, nullptr, nullptr);
    if (message == kZKRemoteHostMessageTCPDisconnected) {
        // A connect still waiting fails as if it had timed out.
        const auto device = connectedDevice();
        // The device was read beforehand because disconnecting clears the record, and failConnect
        // still has to hand it to the caller.
        stopWifiDisplay();
        disconnectRemoteDevice();
        failConnect(device);
    } else if (message == kZKRemoteHostMessageTCPConnectionTimeout) {
        bool connecting = false;
        // With no failure callback stored, a timeout message goes no further than the listeners
        // and the connection is left as it is.
        onQueue([&] { connecting = static_cast<bool>(m_remoteConnectFailureBlock); });
        if (connecting) {
            // Nothing stays connected (no heartbeat, no handlers) by the time the caller hears.
            const auto device = connectedDevice();
            disconnectRemoteDevice();
            failConnect(device);
        }
    }
}

// The raw text is unused; the type of the parsed object picks the route. The same host check as
// for plain messages keeps an earlier receiver from triggering handlers.
void ZKGenericDeviceDataTransmitter::didReceiveJsonrpcMessage(const std::string&,
                                                              const std::shared_ptr<ZKJSONRPCObject>& jsonrpcObject,
                                                              const std::shared_ptr<ZKRemoteHost>& host) {
    if (!host || host != remoteHost() || !jsonrpcObject) {
        return;
    }
    if (const auto notification = std::dynamic_pointer_cast<ZKJSONRPCNotification>(jsonrpcObject)) {
        m_jrpcDispatcher->processNotification(notification);
    } else if (const auto request = std::dynamic_pointer_cast<ZKJSONRPCRequest>(jsonrpcObject)) {
        // A false return means that no handler took the request, so the receiver gets an error
        // response and is not left waiting.
        if (!m_jrpcDispatcher->processRequest(request)) {
            sendJSONRPCOBject(ZKJSONRPCResponse::errorMethodNotFound(request->aId()), nullptr, nullptr);
        }
    } else if (const auto response = std::dynamic_pointer_cast<ZKJSONRPCResponse>(jsonrpcObject)) {
        // Leads back to the answer block that was passed to sendRequest.
        m_jrpcProxyClient->receiveResponse(response);
    }
}
