// The network layer's text fields and its log of system messages.
#include "game/CMnetRak.h"
#include "platform/foundation/Log.h"
#include "platform/peer/Packet.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using plat::peer::BitStream;

// The empty OnClose lets the log test create a net object and feed packets straight to OnReceive
// with nothing happening on close.
struct LogOnlyNet : CMnetRak {
    void OnClose() override {}
};

// ReadString has to consume the whole stored text even when the buffer holds less of it. Of the
// 300 characters, 255 fit beside the terminator, and the other 45 must be skipped, or the second
// read would start among them instead of at "next".
TEST(CMnetRak, ReadStringCutsLongTextsAndKeepsTheStreamInStep) {
    BitStream stream;
    CMnetRak::WriteString(stream, std::string(300, 'a'));
    CMnetRak::WriteString(stream, "next");
    char buffer[256];
    // The filler has no zero byte, so the comparison below passes only if ReadString writes the
    // terminator itself.
    std::memset(buffer, '#', sizeof(buffer));
    ASSERT_TRUE(CMnetRak::ReadString(stream, buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), std::string(255, 'a'));
    ASSERT_TRUE(CMnetRak::ReadString(stream, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "next");
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

// The result tells whether the length was acceptable, not whether any text was stored. Lengths 0
// and -1 return true and 10 with only three bytes behind it returns false, but the buffer keeps
// "before" in all three cases.
TEST(CMnetRak, ReadStringLeavesTheBufferForEmptyNegativeAndOverlongLengths) {
    struct Case {
        const char* what;
        int16_t length;
        std::string bytes;
        bool wellFormed;
    };
    const std::vector<Case> cases = {
        {"zero", 0, "abc", true},
        {"minus one", -1, "abc", true},
        {"past the end", 10, "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BitStream stream;
        // The length prefix is written by hand because it must disagree with the bytes that follow
        // it.
        stream.Write(c.length);
        stream.Write(c.bytes.data(), c.bytes.size());
        char buffer[8] = "before";
        EXPECT_EQ(CMnetRak::ReadString(stream, buffer, sizeof(buffer)), c.wellFormed);
        EXPECT_STREQ(buffer, "before");
    }
    BitStream empty;
    CMnetRak::WriteString(empty, "");
    // An empty text still takes its two-byte length, so the reader finds a prefix for it.
    EXPECT_EQ(empty.GetNumberOfBytesUsed(), 2u);
}

TEST(CMnetRak, LogsSenderIdentifierAndTheLineOfEachSystemMessage) {
    struct Case {
        std::vector<uint8_t> data;
        std::string line;
    };
    // Identifier 30 carries three four-byte numbers, high byte first, so 0, 0, 0, 1 reads as 1.
    // Numbers absent from a short packet read as 0. Identifiers 23 and 141 add no text, and their
    // line ends after the bracket and space.
    const std::vector<Case> cases = {
        {{1}, "ID_UNCONNECTED_PING"},
        {{2}, "ID_UNCONNECTED_PING_OPEN_CONNECTIONS"},
        {{16}, "ID_CONNECTION_REQUEST_ACCEPTED"},
        {{17}, "ID_CONNECTION_ATTEMPT_FAILED"},
        {{18}, "ID_ALREADY_CONNECTED"},
        {{19}, "ID_NEW_INCOMING_CONNECTION"},
        {{20}, "ID_NO_FREE_INCOMING_CONNECTIONS: The server is full."},
        {{21}, "ID_DISCONNECTION_NOTIFICATION"},
        {{22}, "ID_CONNECTION_LOST"},
        {{24}, "ID_INVALID_PASSWORD"},
        {{28}, "ID_UNCONNECTED_PONG"},
        {{30, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}, "ID_DOWNLOAD_PROGRESS: 1/2 (part 3 bytes)"},
        {{30, 0, 0, 0, 5}, "ID_DOWNLOAD_PROGRESS: 5/0 (part 0 bytes)"},  // cut short: never read past it
        {{31}, "ID_REMOTE_DISCONNECTION_NOTIFICATION: Another client has disconnected."},
        {{32}, "ID_REMOTE_CONNECTION_LOST: Another client has lost the connection."},
        {{33}, "ID_REMOTE_NEW_INCOMING_CONNECTION: Another client has connected."},
        {{23}, ""},
        {{141, 4}, ""},
    };
    TestHome home;
    LogOnlyNet net;
    for (const auto& c : cases) {
        plat::peer::Packet packet{plat::peer::SystemAddress("10.0.0.7", 55001), c.data};
        plat::LogCapture log;
        EXPECT_EQ(net.OnReceive(&packet), plat::peer::RR_CONTINUE_PROCESSING);
        // Comparing the whole list also proves that each packet logs exactly one line.
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"10.0.0.7|55001 =>(" + std::to_string(c.data[0]) + ") " + c.line});
    }
}

}  // namespace
