#pragma once
// A screen box for tests: a JSON-RPC endpoint on a free port of a loopback address that records every message
// posted to it. Notifications ("connect", "heartbeat", ...) get an empty 200; requests get 200 with
// {"jsonrpc":"2.0","result":"OK","id":<id>}. On the test's word a method (or every method) fails
// with 500 or gets no answer at all until the test lets it go or the box goes away.
//
// On "display" it pulls the MJPEG stream at the given "url" on a thread of its own and keeps every
// frame; "stop_display" ends the pull. With a paced pull it instead connects a PacedMjpegReader
// with the given receive buffer, which reads a frame only when the test says so. On "play" it fetches "url" with a
// Range header (also on a thread of its own) and keeps the answer, and remembers "callback", to which notify() posts
// the player notifications the test asks for.

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"
#include "tests/support/peers/PacedMjpegReader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

class FakeScreenBox {
public:
    enum class Answer { Normal, Fail, Silent };

    struct Message {
        std::string method;
        plat::Value params;             // null when none was sent
        std::optional<plat::Value> id;  // none for a notification
        std::string contentType;
        std::string body;    // the JSON text as it came
        double arrival = 0;  // plat::Clock::now() when it arrived
    };

    struct Fetch {
        std::string url;
        std::string range;  // the Range header sent
        int status = 0;     // 0 when no answer came
        std::string head;   // status line and header fields
        plat::Data body;
    };

    // Listens on `address`, one of 127.0.0.0/8 (so that a test may publish it as a host of its own).
    explicit FakeScreenBox(std::string address = "127.0.0.1");
    ~FakeScreenBox();
    FakeScreenBox(const FakeScreenBox&) = delete;
    FakeScreenBox& operator=(const FakeScreenBox&) = delete;

    uint16_t port() const;
    const std::string& address() const { return m_address; }

    std::vector<Message> messages() const;
    std::vector<Message> messagesNamed(const std::string& method) const;
    // Wait (running the main run loop, real time) until the condition holds; false on time-out.
    bool waitFor(const std::function<bool()>& condition, double realSeconds = 10.0) const;
    bool waitForMessages(const std::string& method, size_t count, double realSeconds = 10.0) const;

    // How every method, or one method, is answered from now on.
    void setAnswer(Answer answer);
    void setAnswer(const std::string& method, Answer answer);
    // Answers what waits silently (as the method is now set) and lets later silent ones wait again.
    void releaseSilent();

    // Frames pulled from the display's stream, in order.
    std::vector<plat::Data> frames() const;
    size_t frameCount() const;
    // Without keeping, frames are only counted (for long runs).
    void setKeepFrames(bool keep);
    bool isPulling() const;
    // From the next "display" on, the stream is read by a paced reader (see above).
    void setPacedPull(int receiveBuffer);
    // The paced reader of the last "display"; null before one.
    std::shared_ptr<PacedMjpegReader> pacedReader() const;

    // The Range header of later fetches; "bytes=0-" at first.
    void setFetchRange(std::string range);
    std::vector<Fetch> fetches() const;

    // Posts a notification to the callback of the last "play" from `fromAddress`; the HTTP status,
    // or 0 when the connection failed or closed without an answer.
    int notify(const std::string& method, const plat::Value& params, const std::string& fromAddress = "127.0.0.1");

    class Box;

private:
    std::string m_address;
    std::shared_ptr<Box> m_box;
};

}  // namespace support
