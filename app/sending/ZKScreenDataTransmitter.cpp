/*
 * Drives a screen box over JSON-RPC: commands go out over HTTP, and the box's player reports back
 * to a JSON-RPC server run here. Pictures pass through a buffer controller, whose delegate is the
 * transmitter, to an MJPEG server whose URL the box is given with "display"; local media files are
 * served by a third server. The callbacks and session flags are shared by several threads, so they
 * are touched through onQueue() and later(), and callbacks are run outside those blocks. A device
 * must be connected before a display or media can start, and disconnecting ends both before the
 * box gets its "disconnect".
 */
#include "app/sending/ZKScreenDataTransmitter.h"

#include "app/receivers/StartCompletionBlock.h"
#include "app/receivers/ZKJSONRPCClient.h"
#include "app/receivers/ZKJSONRPCDispatcher.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/receivers/ZKScreenJSONRPCHttpServer.h"
#include "app/receivers/ZKiDeviceIpAddress.h"
#include "app/sending/ZKBufferController.h"
#include "app/sending/ZKLocalMediaShare.h"
#include "app/sending/ZKMJpegHttpServer.h"
#include "app/sending/ZKScreenMediaHttpConnection.h"
#include "platform/core/DispatchTimer.h"
#include "platform/core/Farewells.h"
#include "platform/core/Guarded.h"
#include "platform/foundation/Localized.h"
#include "platform/http/HttpServer.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <random>

namespace {

plat::Error transmitterError(long code, std::string description = {}) {
    return {kZKScreenDataTransmitterErrorDomain, code, std::move(description), plat::Value(Json::objectValue)};
}

// Held until a goodbye to the box is answered or has failed, so that a quit waits for it.
std::shared_ptr<plat::Farewells::Token> farewellToken() {
    return std::make_shared<plat::Farewells::Token>(plat::Farewells::begin());
}

// A request id below 65535; ids may repeat.
uint32_t requestId() {
    // One generator serves all threads, so each draw happens under its guard. The remainder lies
    // between 0 and 65534.
    static plat::Guarded<std::mt19937> generator{std::mt19937{std::random_device{}()}};
    return generator.with([](std::mt19937& numbers) { return uint32_t(numbers() % 65535); });
}

// A player notification's parameter; nothing when absent, null or not in an object.
std::optional<plat::Value> parameter(const std::shared_ptr<ZKJSONRPCNotification>& notification, const char* name) {
    const auto& parameters = notification->parameters();
    if (!parameters || !parameters->isObject()) {
        return std::nullopt;
    }
    const auto* value = plat::findMember(*parameters, name);
    if (!value || value->isNull()) {
        return std::nullopt;
    }
    return *value;
}

// A number (truncated towards zero) or numeric text as an integer; nothing for other values.
std::optional<int64_t> integerValue(const plat::Value& value) {
    // Booleans are kept out, so true does not become 1. An unsigned number too large for int64_t
    // becomes the largest int64_t instead of failing in the conversion.
    if (value.isIntegral() && !value.isBool()) {
        return value.isUInt64() && !value.isInt64() ? std::numeric_limits<int64_t>::max() : value.asInt64();
    }
    double number = 0;
    if (value.isDouble()) {
        number = value.asDouble();
    } else if (value.isString()) {
        const auto text = value.asString();
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        // The whole text has to be a number: "12.9" goes on and ends as 12, while "12s" and an
        // empty text give nothing.
        if (text.empty() || end != text.c_str() + text.size()) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // strtod also accepts words such as "inf" and "nan", which have no integer value.
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    // Slightly below 2^63 (about 9.223e18), so that the cast stays in range; converting a double
    // outside the range of int64_t is undefined.
    constexpr double limit = 9.2e18;
    return int64_t(std::clamp(std::trunc(number), -limit, limit));
}

// The value written as text: a string as it is, a whole number without a fraction.
std::string textValue(const plat::Value& value) {
    if (value.isString()) {
        return value.asString();
    }
    // Makes 3.0 and 3 both read "3", which lets onError() look up an error code whatever way the
    // box wrote it. The bound keeps the cast in range and within the whole numbers a double holds
    // exactly; larger values go through the JSON writer.
    if (value.isDouble() && std::trunc(value.asDouble()) == value.asDouble() && std::abs(value.asDouble()) < 1e15) {
        return std::to_string(int64_t(value.asDouble()));
    }
    auto text = plat::writeJson(value);
    // The JSON writer may end its text with a line break, which would spoil a comparison with a
    // table key.
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

}  // namespace

// Construction has two steps because init() hands out weak pointers to the object, and
// shared_from_this() works only once a shared_ptr owns it. Nothing in the constructor may call
// self().
std::shared_ptr<ZKScreenDataTransmitter> ZKScreenDataTransmitter::create() {
    auto transmitter = std::shared_ptr<ZKScreenDataTransmitter>(new ZKScreenDataTransmitter());
    transmitter->init();
    return transmitter;
}

ZKScreenDataTransmitter::ZKScreenDataTransmitter()
    : m_mediaShare(std::make_shared<ZKLocalMediaShare>()), m_jrpcDispatcher(ZKJSONRPCDispatcher::create()) {}

std::shared_ptr<ZKScreenDataTransmitter> ZKScreenDataTransmitter::self() {
    return std::static_pointer_cast<ZKScreenDataTransmitter>(shared_from_this());
}

void ZKScreenDataTransmitter::init() {
    // The buffer gets only a weak pointer to its delegate: the transmitter holds the buffer, and a
    // strong pointer back would keep both alive for good.
    auto buffer = ZKBufferController::create();
    buffer->setDelegate(std::weak_ptr<ZKBufferControllerDelegate>(self()));
    buffer->startConsumerThreads();
    setBufferController(buffer);
    // The handlers are registered before the server starts, so that no notification can arrive
    // without one.
    registerPlayerNotifications();
    startJRPCHttpServer();
}

ZKScreenDataTransmitter::~ZKScreenDataTransmitter() {
    // By now no shared_ptr owns the object, so self() would throw and weak pointers no longer
    // lock. Whatever is called from here must do without both; the callbacks of the goodbye calls
    // therefore hold the client and the tokens, not the transmitter.
    stopWifiDisplay();
    disconnectRemoteDevice();
    stopJRPCHttpServer();
    if (auto buffer = bufferController()) {
        buffer->removeAllBuffer();
        buffer->stopThreadGracefully();
    }
}

// Null when nothing is connected and also when the connected device is of another kind; client()
// turns both into kNotScreenDeviceError.
std::shared_ptr<ZKScreenDevice> ZKScreenDataTransmitter::screenDevice() const {
    return std::dynamic_pointer_cast<ZKScreenDevice>(connectedDevice());
}

// Talking to the box.

std::shared_ptr<ZKJSONRPCClient> ZKScreenDataTransmitter::client(const ZKJRPCFailureBlock& failure) const {
    // Makes a new client for each call from the address the connected device has at that moment.
    // Without a device, address or port it runs `failure` at once, on the caller's thread, and
    // returns null, so callers need only test the pointer and must not report the error again.
    const auto device = screenDevice();
    const auto address = device ? device->ipAddress() : std::nullopt;
    const auto port = device ? device->port() : std::nullopt;
    if (!address || !port) {
        if (failure) {
            failure(transmitterError(kNotScreenDeviceError));
        }
        return nullptr;
    }
    auto client = ZKJSONRPCClient::clientWithEndpointURL("http://" + *address + ":" + *port + "/jsonrpc");
    // Adds to the accepted types rather than replacing them, so that JSON sent under a plain text
    // or HTML content type is taken as well.
    auto types = client->acceptableContentTypes();
    types.insert({"text/plain", "text/html"});
    client->setAcceptableContentTypes(std::move(types));
    return client;
}

void ZKScreenDataTransmitter::sendJRPCMethod(const std::string& method, std::optional<plat::Value> parameters,
                                             ZKJRPCResultBlock success, ZKJRPCFailureBlock failure) {
    // A call with a request id, whose result goes to `success`. Either block may be null. When
    // client() finds no box, it has already run `failure` and nothing is sent.
    if (auto box = client(failure)) {
        box->invokeMethod(
            method, std::move(parameters), plat::Value(requestId()),
            [success](const auto&, const std::optional<plat::Value>& result) {
                if (success) {
                    success(result);
                }
            },
            [failure](const auto&, const plat::Error& error) {
                if (failure) {
                    failure(error);
                }
            });
    }
}

void ZKScreenDataTransmitter::sendJRPCNotification(const std::string& method, std::optional<plat::Value> parameters,
                                                   ZKTransmitterBlock success, ZKJRPCFailureBlock failure) {
    // Sent without a request id, so there is no result to hand on: `success` says only that the
    // request went through. The missing box is handled as in sendJRPCMethod().
    if (auto box = client(failure)) {
        box->sendNotification(
            method, std::move(parameters),
            [success](const auto&, const auto&) {
                if (success) {
                    success();
                }
            },
            [failure](const auto&, const plat::Error& error) {
                if (failure) {
                    failure(error);
                }
            });
    }
}

// Connection.

void ZKScreenDataTransmitter::connectToRemoteDevice(const std::shared_ptr<ZKPrototypeDevice>& device,
                                                    ZKConnectSuccessBlock success, ZKConnectFailureBlock failure,
                                                    std::weak_ptr<ZKDataTransmitterHostControlDelegate>,
                                                    const plat::Value&) {
    // The old session is ended before any field is overwritten, since its goodbye needs the old
    // device's address and its callbacks must not be mixed with the new ones.
    endPreviousConnection();
    later([this, success = onMainQueue(std::move(success)), failure = onMainQueue(std::move(failure))] {
        m_remoteSuccessBlock = success;
        m_remoteFailureBlock = failure;
    });
    // A device of another kind fails here, before it is stored, so connectedDevice() never returns
    // it through this path. The failure block was stored above, which is why
    // executeRemotefailureBlock() can find it.
    auto box = std::dynamic_pointer_cast<ZKScreenDevice>(device);
    if (!box) {
        executeRemotefailureBlock(transmitterError(kNotScreenDeviceError));
        return;
    }
    // Has to come before "connect" is sent, because client() takes the address from the connected
    // device.
    setConnectedDevice(box);
    const auto address = box->ipAddress().value_or("");
    m_mediaShare->setAllowedHost(address);
    // Starts the server again if a failed heartbeat stopped it, and makes sure that
    // m_jrpcHttpServer is set before the next block uses it.
    startJRPCHttpServer();
    onQueue([&] {
        m_jrpcHttpServer->setAllowedPeer(address);
        // Set before the box has answered, so that a disconnect during a pending connect still
        // says goodbye.
        m_sessionOpen = true;
    });
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    sendJRPCNotification(
        "connect", std::nullopt,
        [weak] {
            auto transmitter = weak.lock();
            if (!transmitter) {
                return;
            }
            // Taking the block decides whether the connect still counts: if the blocks were
            // cleared or a failure came first, there is neither a report nor a heartbeat. The
            // failure block stays stored, because heartbeatDidFail() reports a later loss of the
            // box through it.
            if (auto success = transmitter->takeBlock(transmitter->m_remoteSuccessBlock)) {
                success(transmitter->connectedDevice());
                transmitter->setupHeartbeat();
            }
        },
        [weak](const plat::Error& error) {
            if (auto transmitter = weak.lock()) {
                transmitter->executeRemotefailureBlock(error);
            }
        });
}

void ZKScreenDataTransmitter::disconnectRemoteDevice() {
    // The heartbeat ends first, so that the timer starts no new beats while the goodbye is under
    // way.
    cancelHeartbeat();
    // Both flags are read and cleared in one turn on the queue. A second call therefore finds the
    // session closed, gets no client and sends no second "stop" or "disconnect".
    const auto [open, playing] = onQueue(
        [this] { return std::make_pair(std::exchange(m_sessionOpen, false), std::exchange(m_mediaInPlay, false)); });
    // The box of this session, also when the next connect has begun by the time it is told.
    auto box = open ? client(nullptr) : nullptr;
    auto farewell = box ? farewellToken() : nullptr;
    // "disconnect" goes once the box has answered the display's end and, with media in play, its
    // "stop" (both answers come on the main queue).
    auto answersDue = std::make_shared<int>(box && playing ? 2 : 1);
    auto answered = [box, farewell, answersDue] {
        if (--*answersDue > 0 || !box) {
            return;
        }
        // The token is released on success and on failure alike; otherwise a box that has gone
        // away would hold up a quit.
        box->sendNotification(
            "disconnect", std::nullopt, [farewell](const auto&, const auto&) { farewell->done(); },
            [farewell](const auto&, const plat::Error&) { farewell->done(); });
    };
    // A failed "stop" counts as an answer too, so that "disconnect" still follows.
    if (box && playing) {
        box->invokeMethod(
            "stop", std::nullopt, plat::Value(requestId()), [answered](const auto&, const auto&) { answered(); },
            [answered](const auto&, const plat::Error&) { answered(); });
    }
    endDisplay(answered);
}

void ZKScreenDataTransmitter::clearRemoteConnectionCompletionBlock() {
    // Only forgets the callbacks: a pending "connect" goes on, but its answer then finds no block
    // to run.
    later([this] {
        m_remoteSuccessBlock = nullptr;
        m_remoteFailureBlock = nullptr;
    });
}

void ZKScreenDataTransmitter::executeRemotefailureBlock(const std::optional<plat::Error>& error) {
    // Taking the failure block and dropping the success block in one turn means that a connect
    // attempt reports one outcome, even if an error and a success arrive together.
    const auto failure = onQueue([this] {
        auto taken = std::exchange(m_remoteFailureBlock, nullptr);
        if (taken) {
            m_remoteSuccessBlock = nullptr;
        }
        return taken;
    });
    // Without a stored block nothing happens at all, and the connected device stays set.
    if (!failure) {
        return;
    }
    // The device is read before it is cleared, since the failure block receives it. It is cleared
    // before the block runs, so that a connect begun inside the block is not undone afterwards.
    auto device = connectedDevice();
    setConnectedDevice(nullptr);
    failure(error, device);
}

// Keys, texts and message listeners have no counterpart in the calls made to this box. This method
// and those down to dispatchMessage() send nothing and run `success` at once on the caller's
// thread, where the protocol's defaults would run no callback.
void ZKScreenDataTransmitter::sendKey(int64_t, ZKTransmitterBlock success, ZKTransmitterFailureBlock) {
    if (success) {
        success();
    }
}

void ZKScreenDataTransmitter::sendVendorKey(int64_t, ZKTransmitterBlock success, ZKTransmitterFailureBlock) {
    if (success) {
        success();
    }
}

void ZKScreenDataTransmitter::sendJSONRPCMessage(const std::string&, ZKTransmitterBlock success,
                                                 ZKTransmitterFailureBlock) {
    if (success) {
        success();
    }
}

void ZKScreenDataTransmitter::sendJSONRPCOBject(const std::shared_ptr<ZKJSONRPCObject>&, ZKTransmitterBlock success,
                                                ZKTransmitterFailureBlock) {
    if (success) {
        success();
    }
}

void ZKScreenDataTransmitter::addMessageListener(std::weak_ptr<ZKRemoteHostMessageListener>, ZKTransmitterBlock success,
                                                 ZKTransmitterFailureBlock) {
    if (success) {
        success();
    }
}

void ZKScreenDataTransmitter::removeMessageListener(const ZKRemoteHostMessageListener*, ZKTransmitterBlock success,
                                                    ZKTransmitterFailureBlock) {
    if (success) {
        success();
    }
}

void ZKScreenDataTransmitter::dispatchMessage(const std::string&, ZKTransmitterBlock success,
                                              ZKTransmitterFailureBlock) {
    if (success) {
        success();
    }
}

// Heartbeat.

void ZKScreenDataTransmitter::setupHeartbeat() {
    // The timer holds only a weak pointer, because the transmitter owns the timer. If one exists
    // already it is kept, so a repeated call does not double the beats.
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    onQueue([&] {
        if (m_heartbeatTimer) {
            return;
        }
        // The timer's first beat runs on the global queue, after this block.
        m_heartbeatTimer = std::make_unique<plat::DispatchTimer>(
            plat::DispatchQueue::global(plat::DispatchQueue::Priority::Default), kHeartbeatInterval, [weak] {
                if (auto transmitter = weak.lock()) {
                    transmitter->sendJRPCNotification("heartbeat", std::nullopt, nullptr,
                                                      [weak](const plat::Error& error) {
                                                          if (auto transmitter = weak.lock()) {
                                                              transmitter->heartbeatDidFail(error);
                                                          }
                                                      });
                }
            });
        m_heartbeatTimer->start();
    });
}

void ZKScreenDataTransmitter::cancelHeartbeat() {
    std::unique_ptr<plat::DispatchTimer> timer;
    // The timer leaves its field on the queue, so of two callers only one gets it, and the empty
    // field lets setupHeartbeat() create a new one. Cancelling and destroying it happen outside
    // the block.
    onQueue([&] { timer = std::move(m_heartbeatTimer); });
    if (timer) {
        timer->cancel();
    }
}

void ZKScreenDataTransmitter::heartbeatDidFail(const plat::Error& error) {
    // The box is gone: no goodbye is owed to it.
    onQueue([this] { m_sessionOpen = false; });
    if (isWIFIDisplayOn()) {
        // Reported before the server stops: the call also drops the stored disconnect block, so
        // the stop that follows is not reported as an ordinary end of the display.
        executeWifiFailureBlock(error);
        stopMJPEGServer();
    }
    executeRemotefailureBlock(error);
    cancelHeartbeat();
    stopJRPCHttpServer();
    if (auto buffer = bufferController()) {
        buffer->removeAllBuffer();
        buffer->stopThreadGracefully();
    }
}

// The JSON-RPC server of the player notifications.

void ZKScreenDataTransmitter::startJRPCHttpServer() {
    std::shared_ptr<ZKScreenJSONRPCHttpServer> server;
    onQueue([&] {
        // The server object is made once and kept when it is stopped; a later start uses the same
        // object with its dispatcher and limit.
        if (!m_jrpcHttpServer) {
            m_jrpcHttpServer = ZKScreenJSONRPCHttpServer::create();
            m_jrpcHttpServer->setJrpcDispatcher(m_jrpcDispatcher);
            m_jrpcHttpServer->server()->setBodyLimit(kJRPCBodyLimit);
        }
        server = m_jrpcHttpServer;
    });
    if (!server->isRunning()) {
        // Port 0 lets the system choose a free port, which can differ after each start. Read
        // jrpcServerPort() when the address is needed and do not keep it.
        server->setPort(0);
        server->startWithConnectionClass(nullptr, nullptr, nullptr);
    }
}

void ZKScreenDataTransmitter::stopJRPCHttpServer() {
    std::shared_ptr<ZKScreenJSONRPCHttpServer> server;
    // Only the pointer is fetched on the queue. The server is stopped outside it, because the
    // notification handlers on the server's own queue need the state queue too.
    onQueue([&] { server = m_jrpcHttpServer; });
    if (server) {
        server->stop();
    }
}

uint16_t ZKScreenDataTransmitter::jrpcServerPort() const {
    // Zero when the server has not been created.
    return onQueue([this] { return m_jrpcHttpServer ? m_jrpcHttpServer->listeningPort() : 0; });
}

// The display.

void ZKScreenDataTransmitter::startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure,
                                        ZKTransmitterBlock disconnect, const plat::Value&) {
    // The blocks are stored first, because the checks and server callbacks below find them through
    // their fields. That also means clearWifiConnectionFailureCompletionBlock() silences a start
    // already under way.
    later([this, success = onMainQueue(std::move(success)), failure = onMainQueue(std::move(failure)),
           disconnect = onMainQueue(std::move(disconnect))] {
        m_connectionSuccessBlock = success;
        m_connectionFailureBlock = failure;
        m_afterDisconnectBlock = disconnect;
    });
    if (!screenDevice()) {
        executeWifiFailureBlock(transmitterError(kNotScreenDeviceError));
        return;
    }
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    startMJPEGServer(
        [weak] {
            if (auto transmitter = weak.lock()) {
                transmitter->runOnce(transmitter->m_connectionSuccessBlock);
            }
        },
        [weak](const std::optional<plat::Error>& error) {
            if (auto transmitter = weak.lock()) {
                transmitter->executeWifiFailureBlock(error);
            }
        },
        [weak] {
            if (auto transmitter = weak.lock()) {
                transmitter->runOnce(transmitter->m_afterDisconnectBlock);
            }
        });
}

void ZKScreenDataTransmitter::stopWifiDisplay() {
    endDisplay(nullptr);
}

// Tells the box to end the display, then stops both local servers. `then` runs when "stop_display"
// is answered or has failed, or at once when no display is open, so a caller may count on it in
// each case.
void ZKScreenDataTransmitter::endDisplay(std::function<void()> then) {
    if (isWIFIDisplayOn()) {
        auto farewell = farewellToken();
        // Success and failure share one function object, so the moved-in `then` exists once
        // whichever of them runs.
        auto answered = std::make_shared<std::function<void()>>([farewell, then = std::move(then)] {
            farewell->done();
            if (then) {
                then();
            }
        });
        sendJRPCMethod(
            "stop_display", std::nullopt, [answered](const auto&) { (*answered)(); },
            [answered](const plat::Error&) { (*answered)(); });
    } else if (then) {
        then();
    }
    // The box is told before this line because isWIFIDisplayOn() looks at the server's slot, which
    // is emptied here. The media server stops as well: ending the display also ends the serving of
    // a local file.
    stopMJPEGServer();
    stopMediaHttpServer();
}

bool ZKScreenDataTransmitter::isWIFIDisplayOn() const {
    // The filled slot is the sign of an open display. It is set as soon as the server is created,
    // before the box has answered "display".
    return m_mjpegServer.get() != nullptr;
}

void ZKScreenDataTransmitter::clearWifiConnectionFailureCompletionBlock() {
    later([this] {
        m_connectionSuccessBlock = nullptr;
        m_connectionFailureBlock = nullptr;
        m_afterDisconnectBlock = nullptr;
    });
}

void ZKScreenDataTransmitter::executeWifiFailureBlock(const std::optional<plat::Error>& error) {
    // The three blocks go together, so that after a failure neither a late success nor a
    // disconnect is reported for the same start.
    const auto failure = onQueue([this] {
        auto taken = std::exchange(m_connectionFailureBlock, nullptr);
        if (taken) {
            m_connectionSuccessBlock = nullptr;
            m_afterDisconnectBlock = nullptr;
        }
        return taken;
    });
    if (!failure) {
        return;
    }
    failure(error);
}

void ZKScreenDataTransmitter::startMJPEGServer(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure,
                                               ZKTransmitterBlock disconnect) {
    // A new server, or none when one runs already.
    auto server = m_mjpegServer.with(
        [](std::shared_ptr<ZKMJpegHttpServer>& slot) { return slot ? nullptr : (slot = ZKMJpegHttpServer::create()); });
    // Null means that a server already runs. That counts as success, and no second "display" is
    // sent.
    if (!server) {
        if (success) {
            success();
        }
        return;
    }
    const auto device = screenDevice();
    server->setReceiverAddress(device ? device->ipAddress().value_or("") : "");
    std::weak_ptr<ZKBufferController> buffer = bufferController();
    // Links the server back to the buffer: once the server can take a picture, the buffer's
    // consumer is told. The weak pointer keeps the handler from prolonging the buffer's life.
    server->setReadyHandler([buffer] {
        if (auto consumer = buffer.lock()) {
            consumer->delegateDidBecomeReady();
        }
    });
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    // The handlers below are given to the server itself; a strong pointer in them would be a cycle
    // that keeps it alive.
    std::weak_ptr<ZKMJpegHttpServer> weakServer = server;
    server->startOnPort(
        0,
        [weak, weakServer, success, failure] {
            auto transmitter = weak.lock();
            auto started = weakServer.lock();
            if (!transmitter || !started) {
                return;
            }
            // Looked up only once the server listens, since the URL for the box needs both this
            // device's Wi-Fi address and the port actually chosen.
            auto address = ZKiDeviceIpAddress::getWIFIIPAddress();
            if (!address) {
                if (failure) {
                    failure(transmitterError(kNoWifiError));
                }
                return;
            }
            plat::Value parameters(Json::objectValue);
            parameters["url"] = "http://" + *address + ":" + std::to_string(started->port());
            transmitter->sendJRPCMethod(
                "display", parameters,
                [success](const auto&) {
                    if (success) {
                        success();
                    }
                },
                [failure](const plat::Error& error) {
                    if (failure) {
                        failure(transmitterError(kDisplayError, error.localizedDescription));
                    }
                });
        },
        [failure, disconnect](const std::optional<plat::Error>& error) {
            // A stop with an error is a failure of the display; a stop without one is its ordinary
            // end and goes to `disconnect`.
            if (error) {
                if (failure) {
                    failure(transmitterError(kDisplayError, error->localizedDescription));
                }
            } else if (disconnect) {
                disconnect();
            }
        });
    if (server->port() == 0) {
        // It could not listen: no display is open.
        m_mjpegServer.with([&server](std::shared_ptr<ZKMJpegHttpServer>& slot) {
            // Clears the slot only if it still holds this server, so that one put there by another
            // thread in the meantime is kept.
            if (slot == server) {
                slot = nullptr;
            }
        });
    }
}

void ZKScreenDataTransmitter::stopMJPEGServer() {
    // The slot is emptied before the server stops, so new pictures find no server and a second
    // call returns early. The buffered pictures go afterwards, so that the next display does not
    // begin with old ones.
    auto server = m_mjpegServer.exchange(nullptr);
    if (!server) {
        return;
    }
    server->stop();
    if (auto buffer = bufferController()) {
        buffer->removeAllBuffer();
    }
}

uint16_t ZKScreenDataTransmitter::mjpegServerPort() const {
    auto server = m_mjpegServer.get();
    return server ? server->port() : 0;
}

void ZKScreenDataTransmitter::sendImageWithData(const plat::Data& data) {
    // The entry for new pictures. They are only handed to the buffer here; readyToSendData() and
    // sendData() are where the server is asked and given a picture.
    if (auto buffer = bufferController()) {
        buffer->sendData(data);
    }
}

bool ZKScreenDataTransmitter::readyToSendData() {
    auto server = m_mjpegServer.get();
    return server && server->isReadyToSend();
}

void ZKScreenDataTransmitter::sendData(const std::shared_ptr<const plat::Data>& data) {
    // The display can close between the readiness check and this call, so the server is fetched
    // again and the picture is dropped if there is none.
    auto server = m_mjpegServer.get();
    if (server && data) {
        server->sendJpgData(*data);
    }
}

std::shared_ptr<ZKBufferController> ZKScreenDataTransmitter::bufferController() const {
    return onQueue([this] { return m_bufferController; });
}

void ZKScreenDataTransmitter::setBufferController(std::shared_ptr<ZKBufferController> bufferController) {
    later([this, bufferController = std::move(bufferController)] { m_bufferController = bufferController; });
}

// Media.

void ZKScreenDataTransmitter::playMediaWithURL(const plat::URL& mediaURL, bool, const std::optional<plat::URL>&,
                                               ZKMediaURLBlock success, ZKMediaFailureBlock failure,
                                               ZKMediaTimeBlock totalTime, ZKMediaTimeBlock elapseTime,
                                               ZKMediaURLBlock end) {
    // The blocks are stored before the server starts, because playWithMediaServer() and
    // failMedia() read the URL and blocks from the fields. The media server is started for network
    // URLs as well, and setVolumeUp() relies on its presence.
    storeMediaBlocks(mediaURL, std::move(success), std::move(failure), std::move(totalTime), std::move(elapseTime),
                     std::move(end));
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    startMediaHttpServer(
        [weak] {
            if (auto transmitter = weak.lock()) {
                transmitter->playWithMediaServer();
            }
        },
        [weak](const plat::Error& error) {
            if (auto transmitter = weak.lock()) {
                transmitter->failMedia(transmitterError(kMediaServerError, error.localizedDescription));
            }
        });
}

void ZKScreenDataTransmitter::playWithMediaServer() {
    const auto address = ZKiDeviceIpAddress::getWIFIIPAddress();
    if (!address) {
        failMedia(transmitterError(kNoWifiError));
        return;
    }
    std::optional<plat::URL> mediaURL;
    onQueue([&] { mediaURL = m_mediaURL; });
    // The blocks were cleared while the server was starting, so there is nothing left to play or
    // to report to.
    if (!mediaURL) {
        return;
    }
    std::string item;
    if (mediaURL->isFileURL()) {
        // The file is released for serving before "play" goes out, because the box may ask for it
        // at once. For a network URL the box fetches the media itself, and an earlier file is no
        // longer served.
        m_mediaShare->setServedFile(mediaURL->path());
        item = ZKLocalMediaHttpConnection::localVideoURL(*address, mediaServerPort(), mediaURL->path());
    } else {
        m_mediaShare->setServedFile(std::nullopt);
        item = mediaURL->absoluteString();
    }
    plat::Value parameters(Json::objectValue);
    parameters["url"] = item;
    // The address of the JSON-RPC server, to which the player sends its notifications. It is
    // escaped because it is a URL carried as a parameter value.
    parameters["callback"] = plat::URL::percentEscape("http://" + *address + ":" + std::to_string(jrpcServerPort()),
                                                      plat::URL::kLegalURLCharacters);
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    // Set before the call is sent, so that a disconnect before the answer still sends "stop". No
    // success block is passed below: success is reported by onLoadStart(), when the player begins
    // to load.
    later([this] { m_mediaInPlay = true; });
    sendJRPCMethod("play", parameters, nullptr, [weak](const plat::Error& error) {
        if (auto transmitter = weak.lock()) {
            transmitter->failMedia(error);
        }
    });
}

void ZKScreenDataTransmitter::failMedia(const std::optional<plat::Error>& error) {
    ZKMediaFailureBlock failure;
    std::optional<plat::URL> mediaURL;
    // Copied out before clearPlayMediaBlock() empties the fields. The failure block runs last, so
    // that a playback it starts does not have its new blocks cleared.
    onQueue([&] {
        failure = m_mediaStreamingFailureBlock;
        mediaURL = m_mediaURL;
        m_mediaInPlay = false;
    });
    clearPlayMediaBlock();
    if (failure && mediaURL) {
        failure(error, *mediaURL);
    }
}

void ZKScreenDataTransmitter::clearPlayMediaBlock() {
    later([this] {
        m_mediaURL.reset();
        m_mediaStreamingSuccessBlock = nullptr;
        m_mediaStreamingFailureBlock = nullptr;
        m_totalTimeBlock = nullptr;
        m_elapseTimeBlock = nullptr;
        m_mediaStreamingEndBlock = nullptr;
    });
}

void ZKScreenDataTransmitter::startMediaHttpServer(std::function<void()> success, ZKJRPCFailureBlock failure) {
    std::shared_ptr<plat::http::HttpServer> running;
    onQueue([&] { running = m_mediaHttpServer; });
    // A running server is reused. The file it serves changes through m_mediaShare, not through a
    // new server.
    if (running) {
        if (success) {
            success();
        }
        return;
    }
    auto server = plat::http::HttpServer::create(
        ZKLocalMediaHttpConnection::connectionClass<ZKScreenMediaHttpConnection>(m_mediaShare));
    StartCompletionBlock::startWithConnectionClass(
        *server, nullptr,
        [this, server, success] {
            // The server is stored before `success` runs, because playWithMediaServer() puts
            // mediaServerPort() into the URL and would otherwise read 0.
            later([this, server] { m_mediaHttpServer = server; });
            if (success) {
                success();
            }
        },
        failure);
}

void ZKScreenDataTransmitter::stopMediaHttpServer() {
    std::shared_ptr<plat::http::HttpServer> server;
    onQueue([&] { server = std::exchange(m_mediaHttpServer, nullptr); });
    // The file is withdrawn even when no server runs, so that a later server does not begin by
    // offering it.
    m_mediaShare->setServedFile(std::nullopt);
    if (server) {
        server->stop();
    }
}

uint16_t ZKScreenDataTransmitter::mediaServerPort() const {
    return onQueue([this] { return m_mediaHttpServer ? m_mediaHttpServer->listeningPort() : 0; });
}

void ZKScreenDataTransmitter::stopPlayingMedia() {
    // A session that has ended is told nothing more; its disconnect stopped what played.
    const bool open = onQueue([this] {
        // With the flag down, a disconnect that follows does not send a second "stop". The stored
        // media blocks are left as they are.
        m_mediaInPlay = false;
        return m_sessionOpen;
    });
    if (open) {
        sendJRPCMethod("stop", std::nullopt, nullptr, nullptr);
    }
}

void ZKScreenDataTransmitter::pausePlayingMedia(ZKTransmitterBlock block) {
    // The block runs only if the box confirms; a failed call is silent. resumePlayingMedia() works
    // the same way.
    block = onMainQueue(std::move(block));
    sendJRPCMethod(
        "pause", std::nullopt,
        [block](const auto&) {
            if (block) {
                block();
            }
        },
        nullptr);
}

void ZKScreenDataTransmitter::resumePlayingMedia(ZKTransmitterBlock block) {
    block = onMainQueue(std::move(block));
    sendJRPCMethod(
        "resume", std::nullopt,
        [block](const auto&) {
            if (block) {
                block();
            }
        },
        nullptr);
}

void ZKScreenDataTransmitter::setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) {
    const bool playing = onQueue([up, this] {
        // The media server stands for "media was started"; without it the call changes nothing and
        // notifies nobody. It remains after stopPlayingMedia() and goes with endDisplay().
        if (!m_mediaHttpServer) {
            return false;
        }
        // The level is counted here and not read from the box. From 0.95, a step up gives 1.05 and
        // is held at 1.0. It changes before the box answers and stays changed if the call fails.
        const double level = double(m_currentVolumeLevel) + (up ? 0.1 : -0.1);
        m_currentVolumeLevel = float(std::clamp(level, 0.0, 1.0));
        return true;
    });
    if (!playing) {
        return;
    }
    notifyBlock = onMainQueue(std::move(notifyBlock));
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    sendJRPCMethod(
        up ? "increase_volume" : "decrease_volume", std::nullopt,
        [weak, notifyBlock](const auto&) {
            auto transmitter = weak.lock();
            if (transmitter && notifyBlock) {
                // Reads the level at the time of the answer: after two quick steps up from 0.5,
                // the first answer may already report 0.7.
                notifyBlock(transmitter->currentVolumeLevel());
            }
        },
        nullptr);
}

float ZKScreenDataTransmitter::currentVolumeLevel() const {
    return onQueue([this] { return m_currentVolumeLevel; });
}

void ZKScreenDataTransmitter::seekToTime(double seconds) {
    // Whole seconds towards zero, kept within a signed 32-bit number.
    double whole = std::isnan(seconds) ? 0.0 : std::trunc(seconds);
    whole = std::clamp(whole, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    plat::Value parameters(Json::objectValue);
    parameters["time"] = int32_t(whole);
    sendJRPCMethod("seek", parameters, nullptr, nullptr);
}

// Player notifications, on the JSON-RPC server's queue.

const std::map<std::string, std::string>& ZKScreenDataTransmitter::htmlMediaErrorDictionary() {
    // The keys are text because onError() looks them up with textValue(), which makes the code 4
    // and the text "4" the same.
    static const std::map<std::string, std::string> table{
        {"1", "fetching process aborted by user"},
        {"2", "error occurred when downloading"},
        {"3", "error occurred when decoding"},
        {"4", "audio/video not supported"},
    };
    return table;
}

// Common path of the duration and time notifications; `slot` names the member that holds the block
// to run. The first check saves the trip to the main queue when nobody listens.
void ZKScreenDataTransmitter::reportTime(const std::shared_ptr<ZKJSONRPCNotification>& notification, const char* name,
                                         ZKMediaTimeBlock ZKScreenDataTransmitter::*slot) {
    const auto value = parameter(notification, name);
    if (!value || !copyBlock(this->*slot)) {
        return;
    }
    const auto seconds = integerValue(*value);
    if (!seconds) {
        return;
    }
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    plat::DispatchQueue::main().async([weak, slot, seconds] {
        auto transmitter = weak.lock();
        if (!transmitter) {
            return;
        }
        // Looked up again, because the blocks may have been cleared or replaced while this waited
        // for the main queue. A copy is used, since the block is needed for further reports.
        if (auto block = transmitter->copyBlock(transmitter.get()->*slot)) {
            block(*seconds);
        }
    });
}

void ZKScreenDataTransmitter::registerPlayerNotifications() {
    std::weak_ptr<ZKScreenDataTransmitter> weak = self();
    // Turns a member function into a dispatcher callback. The weak pointer matters: the
    // transmitter owns the dispatcher, and a strong one would keep the transmitter from ever being
    // destroyed.
    auto handler = [weak](void (ZKScreenDataTransmitter::*handle)(const std::shared_ptr<ZKJSONRPCNotification>&)) {
        return [weak, handle](const std::shared_ptr<ZKJSONRPCNotification>& notification, const std::any&) {
            if (auto transmitter = weak.lock()) {
                (transmitter.get()->*handle)(notification);
            }
        };
    };
    m_jrpcDispatcher->registerBlockForNotification(handler(&ZKScreenDataTransmitter::onDurationChange),
                                                   "lumoraplayer.ondurationchange");
    m_jrpcDispatcher->registerBlockForNotification(handler(&ZKScreenDataTransmitter::onLoadStart),
                                                   "lumoraplayer.onloadstart");
    // Accepted and ignored, as the start of playback is already reported from "onloadstart".
    m_jrpcDispatcher->registerBlockForNotification([](const auto&, const auto&) {}, "lumoraplayer.onplay");
    m_jrpcDispatcher->registerBlockForNotification(handler(&ZKScreenDataTransmitter::onTimeUpdate),
                                                   "lumoraplayer.ontimeupdate");
    m_jrpcDispatcher->registerBlockForNotification(handler(&ZKScreenDataTransmitter::onError), "lumoraplayer.onerror");
    m_jrpcDispatcher->registerBlockForNotification(handler(&ZKScreenDataTransmitter::onEnd), "lumoraplayer.onend");
}

void ZKScreenDataTransmitter::onDurationChange(const std::shared_ptr<ZKJSONRPCNotification>& notification) {
    reportTime(notification, "duration", &ZKScreenDataTransmitter::m_totalTimeBlock);
}

void ZKScreenDataTransmitter::onTimeUpdate(const std::shared_ptr<ZKJSONRPCNotification>& notification) {
    reportTime(notification, "time", &ZKScreenDataTransmitter::m_elapseTimeBlock);
}

void ZKScreenDataTransmitter::onLoadStart(const std::shared_ptr<ZKJSONRPCNotification>&) {
    ZKMediaURLBlock success;
    std::optional<plat::URL> mediaURL;
    onQueue([&] {
        // The block is copied and not taken, so each further "onloadstart" reports success again.
        success = m_mediaStreamingSuccessBlock;
        mediaURL = m_mediaURL;
    });
    if (success && mediaURL) {
        success(*mediaURL);
    }
}

void ZKScreenDataTransmitter::onError(const std::shared_ptr<ZKJSONRPCNotification>& notification) {
    const auto value = parameter(notification, "error");
    // Without a failure block the error is ignored and the playback state stays as it is.
    if (!value || !copyBlock(m_mediaStreamingFailureBlock)) {
        return;
    }
    const auto& table = htmlMediaErrorDictionary();
    const auto found = table.find(textValue(*value));
    // Code 3 gives the localized "error occurred when decoding"; an unknown code still fails the
    // media, with an empty description.
    failMedia(transmitterError(kPlayerError, found == table.end() ? "" : plat::localized(found->second)));
}

void ZKScreenDataTransmitter::onEnd(const std::shared_ptr<ZKJSONRPCNotification>&) {
    ZKMediaURLBlock end;
    std::optional<plat::URL> mediaURL;
    onQueue([&] {
        // The end block is taken, so a repeated "onend" reports nothing. The flag goes down with
        // it, and a later disconnect then sends no "stop" for media that has finished.
        end = std::exchange(m_mediaStreamingEndBlock, nullptr);
        mediaURL = m_mediaURL;
        m_mediaInPlay = false;
    });
    if (end && mediaURL) {
        end(*mediaURL);
    }
}
