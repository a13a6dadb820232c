/*
 * Plays the device end of the Cast protocol over TLS: it accepts connections, records each decoded
 * message and answers by namespace from a small model of one running application and one loaded
 * media item. Bytes reach a Connection, whose reader turns them into messages for Impl::handle,
 * which passes receiver and media requests on to receiver() and media(). Receiver status goes to
 * every connection that has not ended, media answers only to the one that asked. The network work
 * is given to one serial queue, while tests look in from their own thread, so the state they share
 * is kept under m_mutex. The outer class is a thin front that locks, copies and returns.
 */
#include "tests/support/peers/FakeCastReceiver.h"

#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "platform/net/ServicePublisher.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/services/cast/CastError.h"
#include "platform/services/cast/CastFrameReader.h"
#include "platform/services/cast/CastNamespaces.h"
#include "platform/services/cast/TlsStream.h"
#include "tests/support/Bytes.h"
#include "tests/support/peers/MjpegPull.h"
#include "tests/support/peers/TestCertificate.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace support {

using plat::Value;
using plat::cast::CastMessage;
namespace cast = plat::cast;

namespace {

// Echoes the request's id so that the sender can match the answer: 7 comes back as 7, while a
// missing or non-integral id becomes 0, which also marks a message nobody asked for.
Value typed(const std::string& type, const Value& requestID = Value()) {
    Value payload(Json::objectValue);
    payload["type"] = type;
    payload["requestId"] = requestID.isIntegral() ? requestID : Value(0);
    return payload;
}

}  // namespace

// Held by shared_ptr because the listener and the connections refer back to it weakly; a strong
// reference from a connection would form a cycle through m_connections.
class FakeCastReceiver::Impl : public plat::net::TcpListenerDelegate, public std::enable_shared_from_this<Impl> {
public:
    struct Connection : cast::TlsStreamDelegate {
        std::weak_ptr<Impl> owner;
        std::shared_ptr<cast::TlsStream> stream;
        cast::CastFrameReader reader;
        bool ended = false;

        void tlsStreamDidRead(cast::TlsStream&, const uint8_t* bytes, size_t length) override {
            std::vector<CastMessage> messages;
            // Messages handed over before the reader met malformed bytes are still handled; only
            // then is the stream closed.
            bool wellFormed = reader.append(bytes, length, messages);
            auto impl = owner.lock();
            for (const auto& message : messages) {
                if (impl) {
                    impl->handle(*this, message);
                }
            }
            if (!wellFormed) {
                stream->close();
            }
        }
        // The count and the list of endings change under one lock, so connectionsEnded() keeps
        // step with the size of endings(). The ended flag is outside that lock: it relies on being
        // used on m_queue, where the senders check it before writing.
        void tlsStreamDidDisconnect(cast::TlsStream&, const std::optional<plat::Error>& error) override {
            ended = true;
            if (auto impl = owner.lock()) {
                std::lock_guard lock(impl->m_mutex);
                ++impl->m_ended;
                impl->m_endings.push_back(endingOf(error));
            }
        }
        // A close_notify ends the stream as closed by the peer; a TCP end without it is a network end.
        static std::string endingOf(const std::optional<plat::Error>& error) {
            if (!error) {
                return "closed here";
            }
            if (error->domain == cast::kCastErrorDomain &&
                error->code == static_cast<long>(cast::CastErrorCode::Disconnected)) {
                return "close_notify";
            }
            return "cut";
        }
        void send(const std::string& source, const std::string& destination, const std::string& nameSpace,
                  const Value& payload) {
            stream->write(CastMessage::text(source, destination, nameSpace, plat::writeJson(payload)).frame());
        }
    };

    // The screen address comes from m_options, not from the parameter, which has been moved from
    // by then. This works because m_options is declared, and so initialized, before m_screen.
    explicit Impl(Options options)
        : m_options(std::move(options)),
          m_queue(plat::DispatchQueue::serial("fake-cast")),
          m_screen(m_options.screenAddress) {
        m_identity = TestCertificate::generate(m_options.friendlyName);
    }

    // Separate from the constructor because weak_from_this() is empty until a shared_ptr owns the
    // object. Throws when the listener cannot open.
    void start() {
        m_listener = plat::net::TcpListener::create(weak_from_this(), m_queue);
        // Port 0 lets the system choose a free port, which port() then reports, so several
        // receivers can run side by side.
        if (auto error = m_listener->listen(0)) {
            throw std::runtime_error("fake Cast receiver cannot listen: " + error->localizedDescription);
        }
        // Announcing takes both the option and the environment variable; the variable's presence
        // is enough, whatever its value.
        if (m_options.announce && std::getenv("LUMORA_TEST_AVAHI")) {
            plat::net::TXTRecord txt{{"id", bytesOf(m_options.deviceID)}, {"fn", bytesOf(m_options.friendlyName)}};
            m_publisher = plat::net::ServicePublisher::create(m_options.friendlyName, "_googlecast._tcp.",
                                                              m_listener->localPort(), txt, {});
            m_publisher->publish();
        }
    }

    void listenerDidAccept(plat::net::TcpListener&, std::shared_ptr<plat::net::TcpSocket> socket) override {
        auto connection = std::make_shared<Connection>();
        connection->owner = weak_from_this();
        connection->stream = cast::TlsStream::accept(std::move(socket), m_identity.certificatePem,
                                                     m_identity.privateKeyPem, connection, m_queue);
        std::lock_guard lock(m_mutex);
        // Connections stay in this list after they end: openConnections() subtracts m_ended from
        // its size, so removing one here would count it twice.
        m_connections.push_back(connection);
    }

    // Can run twice, as the destructor calls it again after an explicit stop(). The publisher is
    // dropped the first time, while the listener is kept because port() still reads it.
    void stop() {
        m_queue.sync([this] {
            if (m_publisher) {
                m_publisher->stop();
                m_publisher.reset();
            }
            if (m_listener) {
                m_listener->close();
            }
            // Closes from a copy, without the lock: the disconnect callback takes m_mutex, so a
            // close that reported back at once would otherwise deadlock.
            std::vector<std::shared_ptr<Connection>> connections;
            {
                std::lock_guard lock(m_mutex);
                connections = m_connections;
            }
            for (const auto& connection : connections) {
                connection->stream->close();
            }
        });
        m_screen.stop();
    }

    // Must be entered without m_mutex, since it and the helpers it calls take that lock
    // themselves. A message is recorded before anything is decided, so even ignored or refused
    // ones show up in received().
    void handle(Connection& connection, const CastMessage& message) {
        {
            std::lock_guard lock(m_mutex);
            m_received.push_back(message);
        }
        auto parsed = plat::parseJson(message.payloadUtf8, true);
        // Text that is no JSON object is treated as an empty one, because the lookups by key below
        // need an object; its type is then "".
        Value payload = parsed && parsed->isObject() ? *parsed : Value(Json::objectValue);
        std::string type = payload["type"].isString() ? payload["type"].asString() : "";
        const Value& requestID = payload["requestId"];
        if (message.nameSpace == cast::kHeartbeatNamespace) {
            // Held for answerPings, which a test may switch from its own thread. An unanswered
            // PING has already been recorded.
            std::lock_guard lock(m_mutex);
            if (type == "PING" && m_options.answerPings) {
                // Answers swap the two ids of the request, so they come from whichever endpoint
                // was addressed.
                connection.send(message.destinationId, message.sourceId, cast::kHeartbeatNamespace, typed("PONG"));
            }
            return;
        }
        if (message.nameSpace == cast::kConnectionNamespace) {
            // Only connects to an application are kept, together with whether that transport was
            // the current one at this moment: after a second launch, a CONNECT to "transport-1" is
            // noted as false.
            if (type == "CONNECT" && message.destinationId != cast::kReceiverID) {
                std::lock_guard lock(m_mutex);
                m_applicationConnects.push_back(
                    {message.destinationId, message.destinationId == m_transport,
                     payload["userAgent"].isString() ? payload["userAgent"].asString() : ""});
            }
            return;
        }
        // Picture requests count only when sent to the running application's transport. With
        // showsPictures off, a "display" is recorded but fetches nothing.
        if (message.nameSpace == m_options.pictureNamespace && message.destinationId == transportID()) {
            const std::string method = payload["method"].isString() ? payload["method"].asString() : "";
            if (method == "display" && payload["params"]["url"].isString() && m_options.showsPictures) {
                m_screen.start(payload["params"]["url"].asString());
            } else if (method == "stopDisplay") {
                m_screen.stop();
            }
            return;
        }
        if (message.nameSpace == cast::kReceiverNamespace) {
            receiver(connection, message, type, payload);
            return;
        }
        // Media messages for any other transport, such as one from before a relaunch, get no
        // answer at all.
        if (message.nameSpace == cast::kMediaNamespace && message.destinationId == transportID()) {
            media(connection, message, type, payload, requestID);
        }
    }

    // LAUNCH, STOP, SET_VOLUME and a plain GET_STATUS fall through to the broadcast at the end;
    // the other paths return early. The lock is taken only inside the branches because
    // receiverStatus() and broadcast() each take it again.
    void receiver(Connection& connection, const CastMessage& message, const std::string& type, const Value& payload) {
        const Value& requestID = payload["requestId"];
        // A status held back by statusAnswersLate goes out on the next receiver message of any
        // type, before that message takes effect. GET_STATUS 1 followed by LAUNCH 2 thus yields
        // the old state with id 1, then the new application with id 2.
        if (auto held = std::exchange(m_heldStatus, std::nullopt)) {
            broadcast(cast::kReceiverID, cast::kReceiverNamespace, *held);
        }
        if (type == "LAUNCH") {
            std::string application = payload["appId"].asString();
            const auto answer = launchAnswer(application);
            // Leaves the sender waiting: no answer is sent and the application before keeps
            // running.
            if (answer == LaunchAnswer::Silent) {
                return;
            }
            if (answer == LaunchAnswer::Refuses) {
                Value error = typed("LAUNCH_ERROR", requestID);
                error["reason"] = "NOT_FOUND";
                connection.send(cast::kReceiverID, message.sourceId, cast::kReceiverNamespace, error);
                return;
            }
            m_screen.stop();  // the application before ends with its screen
            std::lock_guard lock(m_mutex);
            // The counter never goes back, so ids are not reused: the first launch gives
            // "session-1" and "transport-1", the next "session-2" and "transport-2", even after a
            // STOP.
            ++m_sessions;
            m_application = application;
            m_session = "session-" + std::to_string(m_sessions);
            m_transport = "transport-" + std::to_string(m_sessions);
            m_media = Value();
        } else if (type == "STOP") {
            // A STOP naming another session ends nothing, yet is still answered with the unchanged
            // status.
            if (payload["sessionId"].asString() == sessionID()) {
                endRunning();
            }
        } else if (type == "SET_VOLUME") {
            std::lock_guard lock(m_mutex);
            // Level and mute are taken separately, so a request carrying only one leaves the other
            // as it was.
            if (payload["volume"]["level"].isNumeric()) {
                m_volume = payload["volume"]["level"].asDouble();
            }
            if (payload["volume"]["muted"].isBool()) {
                m_muted = payload["volume"]["muted"].asBool();
            }
        } else if (type != "GET_STATUS") {
            return;
        } else if (m_options.statusAnswersLate) {
            // Built now rather than when sent, so it describes the state at the time of the
            // request.
            m_heldStatus = receiverStatus(requestID);
            return;
        }
        broadcast(cast::kReceiverID, cast::kReceiverNamespace, receiverStatus(requestID));
    }

    // An answer set by setLaunchAnswer() wins over the failingApplications option, so a test can
    // let an application launch that the options refuse.
    LaunchAnswer launchAnswer(const std::string& application) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_launchAnswers.find(application);
        if (found != m_launchAnswers.end()) {
            return found->second;
        }
        return m_options.failingApplications.count(application) ? LaunchAnswer::Refuses : LaunchAnswer::Launches;
    }

    // On m_queue.
    void endRunning() {
        // Stopped before the lock is taken. The session counters are left alone below, so whatever
        // launches next gets fresh ids.
        m_screen.stop();
        std::lock_guard lock(m_mutex);
        m_application.clear();
        m_session.clear();
        m_transport.clear();
        m_media = Value();
    }

    std::string sessionID() const {
        std::lock_guard lock(m_mutex);
        return m_session;
    }

    // Volume is reported even when nothing runs; the list of applications is then empty rather
    // than absent.
    Value receiverStatus(const Value& requestID) {
        std::lock_guard lock(m_mutex);
        Value status = typed("RECEIVER_STATUS", requestID);
        status["status"]["volume"]["level"] = m_volume;
        status["status"]["volume"]["muted"] = m_muted;
        status["status"]["applications"] = Value(Json::arrayValue);
        if (!m_application.empty()) {
            Value application(Json::objectValue);
            application["appId"] = m_application;
            application["displayName"] = "App " + m_application;
            application["sessionId"] = m_session;
            application["transportId"] = m_transport;
            application["statusText"] = "Ready";
            // append returns the element it added, so the name is set in place inside the array.
            application["namespaces"].append(Value(Json::objectValue))["name"] = cast::kMediaNamespace;
            status["status"]["applications"].append(application);
        }
        return status;
    }

    void media(Connection& connection, const CastMessage& message, const std::string& type, const Value& payload,
               const Value& requestID) {
        // A unique_lock, so that each path can release it before sending.
        std::unique_lock lock(m_mutex);
        bool stopped = false;
        if (type == "LOAD") {
            std::string content = payload["media"]["contentId"].asString();
            if (m_options.failingMedia.count(content)) {
                lock.unlock();
                connection.send(message.destinationId, message.sourceId, cast::kMediaNamespace,
                                typed("LOAD_FAILED", requestID));
                return;
            }
            // Each successful LOAD gets a new number, and requests naming an earlier one are
            // refused. A refused LOAD returns above, leaving the current media and its number
            // untouched.
            ++m_mediaSessions;
            m_media = payload["media"];
            // The duration comes from the options, replacing whatever the sender claimed.
            m_media["duration"] = m_options.mediaDuration;
            m_playing = payload["autoplay"].asBool();
            m_position = payload["currentTime"].isNumeric() ? payload["currentTime"].asDouble() : 0.0;
            // Catches requests with nothing loaded or with a wrong session: after a second LOAD, a
            // PAUSE for session 1 is noted and gets INVALID_REQUEST. A missing id reads as 0,
            // which is never a live session. GET_STATUS is let through and reports what is loaded,
            // or an empty list.
            m_since = plat::Clock::now();
        } else if (m_media.isNull() || payload["mediaSessionId"].asInt64() != m_mediaSessions) {
            if (type != "GET_STATUS") {
                m_refusedMedia.push_back(type);
                lock.unlock();
                connection.send(message.destinationId, message.sourceId, cast::kMediaNamespace,
                                typed("INVALID_REQUEST", requestID));
                return;
            }
        } else if (type == "PLAY" || type == "PAUSE" || type == "STOP") {
            // The position has to be fixed before m_since and m_playing change, as it is computed
            // from both. Playing from 10 since time 100, a PAUSE at 103 stores 13, and there it
            // stays.
            m_position = position();
            m_since = plat::Clock::now();
            m_playing = type == "PLAY";
            if (type == "STOP") {
                stopped = true;
            }
        } else if (type == "SEEK") {
            m_position = payload["currentTime"].asDouble();
            m_since = plat::Clock::now();
            // Without one of these two states, a seek leaves playing or paused as it was.
            if (payload["resumeState"].asString() == "PLAYBACK_START") {
                m_playing = true;
            } else if (payload["resumeState"].asString() == "PLAYBACK_PAUSE") {
                m_playing = false;
            }
        } else if (type == "SET_VOLUME") {
            m_streamVolume = payload["volume"]["level"].asDouble();
        }
        // Reached by accepted requests of every type, so a GET_STATUS, or a type not handled
        // above, simply reports the current state.
        Value status = typed("MEDIA_STATUS", requestID);
        status["status"] = Value(Json::arrayValue);
        if (!m_media.isNull()) {
            Value entry(Json::objectValue);
            entry["mediaSessionId"] = Json::Int64(m_mediaSessions);
            entry["playerState"] = stopped ? "IDLE" : m_playing ? "PLAYING" : "PAUSED";
            if (stopped) {
                entry["idleReason"] = "CANCELLED";
            }
            entry["currentTime"] = position();
            entry["playbackRate"] = 1;
            entry["volume"]["level"] = m_streamVolume;
            entry["volume"]["muted"] = false;
            entry["media"] = m_media;
            status["status"].append(entry);
        }
        // Cleared only after the entry is built, so the answer to STOP still shows IDLE with its
        // media and position; a later GET_STATUS finds an empty list.
        if (stopped) {
            m_media = Value();  // the session has ended: what is sent to it is refused
        }
        lock.unlock();
        connection.send(message.destinationId, message.sourceId, cast::kMediaNamespace, status);
    }

    // Under m_mutex.
    double position() const {
        // Time passes only while playing: from 20 since time 100, at 115 this gives 35, or 30 when
        // the duration is 30. A duration of 0 or less sets no limit. Reaching the end does not
        // stop playback, so the state stays PLAYING.
        double at = m_position + (m_playing ? plat::Clock::now() - m_since : 0.0);
        double duration = m_media.isNull() ? 0.0 : m_media["duration"].asDouble();
        return duration > 0 ? std::min(at, duration) : at;
    }

    // Call without m_mutex, which is taken here to copy the list; the writes then happen with the
    // lock released.
    void broadcast(const std::string& source, const std::string& nameSpace, const Value& payload) {
        std::vector<std::shared_ptr<Connection>> connections;
        {
            std::lock_guard lock(m_mutex);
            connections = m_connections;
        }
        for (const auto& connection : connections) {
            if (!connection->ended) {
                connection->send(source, "*", nameSpace, payload);
            }
        }
    }

    std::string transportID() const {
        std::lock_guard lock(m_mutex);
        return m_transport;
    }

    // After construction only answerPings changes, under m_mutex; other options are read without
    // the lock and must stay as they were given.
    Options m_options;
    plat::DispatchQueue m_queue;
    TestCertificate m_identity;
    std::shared_ptr<plat::net::TcpListener> m_listener;
    std::shared_ptr<plat::net::ServicePublisher> m_publisher;
    // Not recursive: transportID(), sessionID(), launchAnswer() and receiverStatus() lock it
    // themselves and must not be called while it is held.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Connection>> m_connections;
    std::vector<CastMessage> m_received;
    std::vector<ApplicationConnect> m_applicationConnects;
    std::optional<Value> m_heldStatus;  // on m_queue
    std::map<std::string, LaunchAnswer> m_launchAnswers;
    MjpegPull m_screen;
    size_t m_ended = 0;
    std::vector<std::string> m_endings;
    std::vector<std::string> m_refusedMedia;
    int m_sessions = 0;
    std::string m_application, m_session, m_transport;
    double m_volume = 1.0;
    bool m_muted = false;
    Value m_media;
    int64_t m_mediaSessions = 0;
    bool m_playing = false;
    // The position as it was at time m_since; position() adds what has played since, so the two
    // must be updated together.
    double m_position = 0.0;
    double m_since = 0.0;
    double m_streamVolume = 1.0;
};

FakeCastReceiver::FakeCastReceiver(Options options) : m_impl(std::make_shared<Impl>(std::move(options))) {
    m_impl->start();
}

FakeCastReceiver::~FakeCastReceiver() {
    m_impl->stop();
}

uint16_t FakeCastReceiver::port() const {
    return m_impl->m_listener->localPort();
}

void FakeCastReceiver::stop() {
    m_impl->stop();
}

void FakeCastReceiver::setAnswerPings(bool answer) {
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_options.answerPings = answer;
}

void FakeCastReceiver::setLaunchAnswer(const std::string& applicationID, LaunchAnswer answer) {
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_launchAnswers[applicationID] = answer;
}

// Runs on the queue so that it cannot fall into the middle of a request. The status carries
// request id 0, as no sender asked for it, and goes out even when nothing was running.
void FakeCastReceiver::endApplication() {
    auto impl = m_impl;
    impl->m_queue.sync([&] {
        impl->endRunning();
        impl->broadcast(cast::kReceiverID, cast::kReceiverNamespace, impl->receiverStatus(Value(0)));
    });
}

void FakeCastReceiver::sendApplicationMessage(const std::string& nameSpace, const std::string& text) {
    auto impl = m_impl;
    // Read before the block below takes m_mutex, since transportID() locks it too.
    std::string transport = impl->transportID();
    impl->m_queue.sync([&] {
        std::lock_guard lock(impl->m_mutex);
        for (const auto& connection : impl->m_connections) {
            if (!connection->ended) {
                connection->stream->write(CastMessage::text(transport, "*", nameSpace, text).frame());
            }
        }
    });
}

// Adds no frame around the bytes, so a test can send a broken frame or one in pieces.
void FakeCastReceiver::sendRawBytes(const plat::Data& bytes) {
    auto impl = m_impl;
    impl->m_queue.sync([&] {
        std::lock_guard lock(impl->m_mutex);
        for (const auto& connection : impl->m_connections) {
            if (!connection->ended) {
                connection->stream->write(bytes);
            }
        }
    });
}

// Returns a copy made under the lock, so a test can walk through it while more messages arrive.
std::vector<CastMessage> FakeCastReceiver::received() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_received;
}

std::vector<std::string> FakeCastReceiver::typesOn(const std::string& nameSpace) const {
    std::vector<std::string> types;
    for (const auto& payload : payloadsOn(nameSpace)) {
        auto json = plat::parseJson(payload, true);
        // A payload without a readable type still gets an entry, "", so the list keeps one entry
        // per message, in order of arrival.
        types.push_back(json && (*json)["type"].isString() ? (*json)["type"].asString() : "");
    }
    return types;
}

std::vector<std::string> FakeCastReceiver::payloadsOn(const std::string& nameSpace) const {
    std::vector<std::string> payloads;
    for (const auto& message : received()) {
        if (message.nameSpace == nameSpace) {
            payloads.push_back(message.payloadUtf8);
        }
    }
    return payloads;
}

std::string FakeCastReceiver::runningApplication() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_application;
}

std::string FakeCastReceiver::transportID() const {
    return m_impl->transportID();
}

std::string FakeCastReceiver::sessionID() const {
    return m_impl->sessionID();
}

std::vector<FakeCastReceiver::ApplicationConnect> FakeCastReceiver::applicationConnects() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_applicationConnects;
}

std::vector<plat::Data> FakeCastReceiver::screenFrames() const {
    return m_impl->m_screen.frames();
}

std::string FakeCastReceiver::mediaState() const {
    std::lock_guard lock(m_impl->m_mutex);
    // Empty once a STOP has ended the media session, since m_media is cleared then; IDLE appears
    // only in the answer sent to the client.
    return m_impl->m_media.isNull() ? "" : m_impl->m_playing ? "PLAYING" : "PAUSED";
}

std::vector<std::string> FakeCastReceiver::refusedMediaRequests() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_refusedMedia;
}

size_t FakeCastReceiver::openConnections() const {
    std::lock_guard lock(m_impl->m_mutex);
    // Counts a connection from its acceptance until its disconnect is reported.
    return m_impl->m_connections.size() - m_impl->m_ended;
}

size_t FakeCastReceiver::connectionsEnded() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_ended;
}

std::vector<std::string> FakeCastReceiver::endings() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_endings;
}

}  // namespace support
