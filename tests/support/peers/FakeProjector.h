#pragma once
// A dongle's or projector's picture channel for tests: a TCP listener (a free loopback port unless
// told otherwise) that takes one connection at a time and speaks the projector command protocol
// byte for byte.
// Every frame it reads (8-byte prefix: sequence and length, little-endian; then a 24-byte command
// header and its payload) is recorded with the Clock time at which its last byte arrived. A frame
// that announces more than `maxCommand` bytes closes the connection without being read.
//
// On the test's word it answers split requests (accept, refuse or stay silent), sends
// notifications, query-info and set-data answers and any other command, closes the connection,
// stops listening, and pauses or resumes reading. With a small receive buffer a paused fake keeps
// a large write of the peer in flight. Paced, it reads like a slow receiver: only on the test's
// word, one JPEG picture at a time (with the commands before it), never a byte past that picture.
//
// Media: it answers media start requests (operations 1, 18 and 22) with a chosen result, sends
// any media-streaming command the test gives, and rebuilds the file from the data blocks (tag 2,
// format 6): a block lands where the last read answer (operation 5) pointed, the next one after
// it.

#include "platform/foundation/Data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct ProjectorFrame {
    uint32_t sequence = 0;
    uint32_t length = 0;  // command bytes: header and payload
    uint32_t tag = 0;
    uint8_t flag = 0;
    uint8_t len = 0;
    std::array<uint32_t, 4> words{};  // the parameter block
    plat::Data payload;               // empty when payloads are not kept
    double arrival = 0;               // plat::Clock::now() when the frame was complete
};

class FakeProjector {
public:
    enum class SplitAnswer { Accept, Refuse, Silent };

    struct Options {
        uint16_t port = 0;      // 0: any free port
        int receiveBuffer = 0;  // bytes; 0: the system's default
        size_t maxCommand = 16 * 1024 * 1024;
        SplitAnswer splitAnswer = SplitAnswer::Accept;
        bool keepPayloads = true;                      // in frames(); onFrame always sees the payload
        std::optional<uint32_t> mediaStartAnswer = 0;  // none: no answer
        std::string mediaFilePath = {};                // "": the rebuilt file stays in memory
        // Called on the fake's thread for each frame as it completes, before it is recorded.
        std::function<void(const ProjectorFrame&)> onFrame = {};
        // Called on the fake's thread for each connection it accepts, before it is counted.
        std::function<void()> onAccept = {};
        std::string bindAddress = "127.0.0.1";  // "": every interface
        bool pacedPictures = false;             // reads only in readPicture()
    };

    explicit FakeProjector(Options options);
    FakeProjector() : FakeProjector(Options{}) {}
    ~FakeProjector();
    FakeProjector(const FakeProjector&) = delete;
    FakeProjector& operator=(const FakeProjector&) = delete;

    uint16_t port() const;

    bool isConnected() const;
    int connectionsAccepted() const;
    std::vector<ProjectorFrame> frames() const;
    // Frames of one tag, and for tag 2 of one format (word 0), in arrival order.
    std::vector<ProjectorFrame> framesWithTag(uint32_t tag) const;
    std::vector<ProjectorFrame> framesWithFormat(uint32_t format) const;

    // Wait (running the main run loop, real time) until the condition holds; false on time-out.
    bool waitForConnection(double realSeconds = 10.0) const;
    bool waitForDisconnection(double realSeconds = 10.0) const;
    bool waitForFrames(size_t count, double realSeconds = 10.0) const;
    bool waitFor(const std::function<bool()>& condition, double realSeconds = 10.0) const;

    void setSplitAnswer(SplitAnswer answer);
    void setMediaStartAnswer(std::optional<uint32_t> result);
    // A media-streaming command (tag 8); `type` 1 carries `value` as u32, 2 as u64, 0 nothing.
    void sendMediaCommand(uint32_t operation, uint32_t type = 0, uint64_t value = 0, uint32_t result = 0);
    // The file rebuilt from the data blocks so far (empty when it goes to mediaFilePath).
    plat::Data mediaFile() const;
    // Commands to the peer, framed with the fake's own running sequence.
    void sendCommand(uint32_t tag, std::array<uint32_t, 4> words, const plat::Data& payload = {});
    void sendSplitAnswer(bool accept, uint32_t split, uint32_t position);
    void sendNotification(uint32_t type, uint32_t data1 = 0, uint32_t data2 = 0);
    // An address in a query-info answer (words 1, 1 and its length), followed by a zero byte.
    void sendQueryInfoAnswer(const std::string& address);
    void sendSetDataAnswer(bool allow);
    // Bytes as they are, without a prefix.
    void sendRaw(const plat::Data& bytes);

    void closeConnection();
    void stopListening();
    void pauseReading();
    void resumeReading();
    // Bytes that arrived and wait unread, as while paused.
    size_t unreadBytes() const;
    // Paced: reads up to and including the next JPEG picture; false when none came in time.
    bool readPicture(double realSeconds = 10.0);

    class Peer;

private:
    std::shared_ptr<Peer> m_peer;
};

}  // namespace support
