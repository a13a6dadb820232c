#pragma once
// A Cast device for tests: a TLS server on a free port with a certificate made at start. It speaks
// the connection, heartbeat, receiver and media namespaces, launches and stops applications by id
// with their own session and transport ids, keeps what the custom namespaces carry, and answers a
// LOAD with a media status whose position moves with plat::Clock; a STOP ends the media session
// (its last status says IDLE) and what is sent to an ended session is refused with INVALID_REQUEST. A LAUNCH starts the
// application anew, with a new session and transport, also when it runs already. The running application's screen shows
// the motion-JPEG stream that "display" on `pictureNamespace` names (pulled from `screenAddress`) until "stopDisplay"
// or the application's end. With `announce` and the test Avahi daemon it is also announced as "_googlecast._tcp".
// Everything it hears is recorded; readers may call from any thread.

#include "platform/foundation/Data.h"
#include "platform/services/cast/CastMessage.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace support {

class FakeCastReceiver {
public:
    struct Options {
        std::string deviceID = "fakecast0001";
        std::string friendlyName = "Fake Cast";
        bool announce = false;
        bool answerPings = true;
        std::set<std::string> failingApplications;  // LAUNCH answers LAUNCH_ERROR
        std::set<std::string> failingMedia;         // LOAD answers LOAD_FAILED
        double mediaDuration = 60.0;
        // A GET_STATUS is answered only when the next receiver request arrives, just before that
        // request's own answer, as by a device slow to answer.
        bool statusAnswersLate = false;
        std::string pictureNamespace = "urn:x-cast:com.zorkon.lumora";
        bool showsPictures = true;  // the screen pulls the stream it is told of
        std::string screenAddress;  // "" for any
    };

    enum class LaunchAnswer { Launches, Refuses, Silent };

    // A CONNECT to an application's transport, whether that application ran at that moment, and
    // the sender's user agent (its package name), which tells the senders of a test apart.
    struct ApplicationConnect {
        std::string transportID;
        bool running = false;
        std::string userAgent;
    };

    explicit FakeCastReceiver(Options options);
    FakeCastReceiver() : FakeCastReceiver(Options{}) {}
    ~FakeCastReceiver();
    FakeCastReceiver(const FakeCastReceiver&) = delete;
    FakeCastReceiver& operator=(const FakeCastReceiver&) = delete;

    uint16_t port() const;
    // Closes the listener and every connection, as a device that is switched off.
    void stop();

    void setAnswerPings(bool answer);
    // How a LAUNCH of `applicationID` is answered from now on: a new session, LAUNCH_ERROR, or nothing.
    void setLaunchAnswer(const std::string& applicationID, LaunchAnswer answer);
    // The running application ends, as when the device or another sender stops it: every sender
    // hears a receiver status without it.
    void endApplication();
    // A text to the senders connected to the running application.
    void sendApplicationMessage(const std::string& nameSpace, const std::string& text);
    // Bytes written as they are on every connection, for malformed input.
    void sendRawBytes(const plat::Data& bytes);

    std::vector<plat::cast::CastMessage> received() const;
    // The "type" of each JSON message received on `nameSpace`, in order.
    std::vector<std::string> typesOn(const std::string& nameSpace) const;
    // The payloads received on a namespace, byte for byte.
    std::vector<std::string> payloadsOn(const std::string& nameSpace) const;
    std::string runningApplication() const;
    std::string transportID() const;
    std::string sessionID() const;
    std::vector<ApplicationConnect> applicationConnects() const;
    // The frames the running application's screen has shown, over every session.
    std::vector<plat::Data> screenFrames() const;
    // "PLAYING" or "PAUSED" while a media session runs, else "".
    std::string mediaState() const;
    // The types of the media requests refused for naming no running media session, in order.
    std::vector<std::string> refusedMediaRequests() const;
    size_t openConnections() const;
    size_t connectionsEnded() const;
    // How each ended connection ended, in order: "close_notify" (the sender's TLS alert came
    // before the TCP end), "cut" (the TCP end or a failure without it) or "closed here".
    std::vector<std::string> endings() const;

    class Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

}  // namespace support
