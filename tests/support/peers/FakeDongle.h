#pragma once
// A dongle's discovery side on UDP, for tests. It answers the remote-host echo "0:2" on its
// remote port with a "LUMOREMOTE:..." text or with a reply that begins with its own address, and
// the projector probe on its projector port with a command-3 answer whose "md5" is right, wrong or
// missing for a given secret. Every datagram it receives is recorded. It can also send
// "CUSTOMER:" texts from its remote port. Answers go back to the sender's address and port.
//
// Its control channel listens for TCP on the remote port's number. It records every frame it
// receives (length and body, byte for byte) and sends raw bytes or frames on the newest
// connection: each frame in one write, one byte per write, or all frames in one write. It reads
// its connections on a thread of its own, and on the test's word at once, so that a frame that
// had reached the system before some other event is on record before that event is.
//
// For host control it answers the phone's JSON-RPC requests ("6:" frames) by method, with the
// members of a scripted answer and the request's id; requests for other methods get no answer.

#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

class FakeDongle {
public:
    enum class Md5 { Right, Wrong, Missing };

    struct Options {
        uint16_t projectorPort = 0;  // 0: any free port
        uint16_t remotePort = 0;     // 0: any free port
        std::string bindAddress;     // "": every interface
        // The remote-host answer; none: "<ownAddress>:hello".
        std::optional<std::string> remoteReply = "LUMOREMOTE:vendor=lumora:model=LD1:hostname=Living:srcvers=1.2";
        std::string ownAddress = "127.0.0.1";
        // The projector answer without its md5 pair.
        std::string projectorFields = "2:5:user:host:3:model=M1:vendor=lumora:discovery=1:service=0x0A05,1";
        std::string secret = "0123456789abcdef";
        // The md5 kind of each answer in turn; the last one repeats.
        std::vector<Md5> md5 = {Md5::Right};
    };

    explicit FakeDongle(Options options);
    FakeDongle() : FakeDongle(Options{}) {}
    ~FakeDongle();
    FakeDongle(const FakeDongle&) = delete;
    FakeDongle& operator=(const FakeDongle&) = delete;

    uint16_t projectorPort() const;
    uint16_t remotePort() const;

    // Every datagram received on each port, in arrival order.
    std::vector<plat::Data> projectorProbes() const;
    std::vector<plat::Data> remoteProbes() const;
    int projectorAnswers() const;
    int remoteAnswers() const;

    // The projector answer of the given md5 kind.
    std::string projectorAnswer(Md5 kind) const;

    // Sends "CUSTOMER:<number>:<text>" from the remote port.
    void sendCustomer(const std::string& text, const std::string& host, uint16_t port, int number = 1);

    enum class Delivery { FramePerWrite, BytePerWrite, OneWrite };

    // A 32-bit little-endian length and the body.
    static plat::Data frame(const std::string& body);
    // Every frame received on the control channel, in arrival order.
    std::vector<plat::Data> frames() const;
    // Control connections accepted so far.
    int connections() const;
    // Control connections open now: one the system closed goes once its end has been read.
    int openConnections() const;
    // Records every whole frame the system has received on the open connections so far; blocks
    // only while a pass of the reader's is under way.
    void catchUp();
    // These throw std::runtime_error when no control connection is open.
    void sendFrames(const std::vector<std::string>& bodies, Delivery delivery = Delivery::FramePerWrite);
    void sendRaw(const plat::Data& bytes);
    void closeConnection();
    // Stops accepting control connections (open ones stay) and starts again on the same port.
    void stopListening();
    void listenAgain();

    // The JSON texts of every "6:" frame received, in order.
    std::vector<std::string> jsonrpcTexts() const;
    // Answers each later request for `method` with `answer`'s members ("result" or "error").
    void answerMethod(const std::string& method, const plat::Value& answer);
    // Sends "JSONRPC:1:<text>" on the connection of each later request for `method`, after its
    // answer.
    void followMethod(const std::string& method, const std::string& text);
    // Sends "JSONRPC:1:<text>" on the newest connection.
    void sendJsonrpc(const std::string& text);

    class Peer;

private:
    std::shared_ptr<Peer> m_peer;
};

}  // namespace support
