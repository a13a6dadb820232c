/*
 * Checks the wire form of Cast messages. Records from encode() are compared with what protoc makes
 * of them and read back with decode(), malformed records have to be refused, and CastFrameReader
 * has to cut a byte stream into messages wherever it is split. The first test runs protoc as a
 * subprocess, so that tool has to be installed.
 */
#include "platform/services/cast/CastFrameReader.h"
#include "platform/services/cast/CastMessage.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

using plat::cast::CastFrameReader;
using plat::cast::CastMessage;

namespace {

CastMessage launch() {
    return CastMessage::text("sender-0", "receiver-0", "urn:x-cast:com.google.cast.receiver",
                             R"({"type":"LAUNCH","appId":"4F8B3483","requestId":1})");
}

}  // namespace

// An independent protocol-buffer decoder reads our records field by field.
TEST(CastMessage, RecordsDecodeWithProtoc) {
    // Covers the other payload kind: field 5 becomes 1 and the payload moves from field 6 to field
    // 7.
    CastMessage binary;
    binary.sourceId = "s";
    binary.destinationId = "d";
    binary.nameSpace = "urn:x-cast:com.google.cast.tp.deviceauth";
    binary.payloadType = CastMessage::PayloadType::Binary;
    // A zero byte and one above 0x7f would show any treatment as text; protoc prints the three in
    // octal as 000, 377 and 020.
    binary.payloadBinary = {0x00, 0xff, 0x10};
    for (const auto& [message, expected] : std::vector<std::pair<CastMessage, std::string>>{
             {launch(),
              "1: 0\n2: \"sender-0\"\n3: \"receiver-0\"\n4: \"urn:x-cast:com.google.cast.receiver\"\n5: 0\n"
              "6: \"{\\\"type\\\":\\\"LAUNCH\\\",\\\"appId\\\":\\\"4F8B3483\\\",\\\"requestId\\\":1}\"\n"},
             {binary,
              "1: 0\n2: \"s\"\n3: \"d\"\n4: \"urn:x-cast:com.google.cast.tp.deviceauth\"\n5: 1\n"
              "7: \"\\000\\377\\020\"\n"}}) {
        plat::Data record = message.encode();
        auto result = support::runProcess({"protoc", "--decode_raw"}, std::string(record.begin(), record.end()));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(CastMessage::decode(record.data(), record.size()), message);
    }
}

TEST(CastMessage, DecodeRefusesMalformedRecords) {
    plat::Data good = launch().encode();
    plat::Data unknownField = good;
    unknownField.insert(unknownField.end(), {0x48, 0x05});  // field 9, varint: skipped
    EXPECT_EQ(CastMessage::decode(unknownField.data(), unknownField.size()), launch());

    // The second record has fields 1, 2, 3 and 5 but no 4. In the third, 0x7f announces 127 bytes
    // and one follows. 0x0a marks field 1 as length-delimited although it is a varint. Twelve 0xff
    // bytes never clear the continuation bit, and a varint takes at most ten.
    const std::vector<std::pair<std::string, plat::Data>> malformed = {
        {"truncated", plat::Data(good.begin(), good.end() - 3)},
        {"missing namespace", {0x08, 0x00, 0x12, 0x01, 'a', 0x1a, 0x01, 'b', 0x28, 0x00}},
        {"string length past the end", {0x08, 0x00, 0x12, 0x7f, 'a'}},
        {"wrong wire type", {0x0a, 0x01, 0x00}},
        {"endless varint", plat::Data(12, 0xff)},
    };
    for (const auto& [name, bytes] : malformed) {
        EXPECT_FALSE(CastMessage::decode(bytes.data(), bytes.size())) << name;
    }
}

TEST(CastFrameReader, CutsFramesAcrossChunksAndStopsOnMalformedOnes) {
    plat::Data stream = launch().frame();
    plat::Data second = CastMessage::text("a", "b", "ns", "two").frame();
    stream.insert(stream.end(), second.begin(), second.end());

    CastFrameReader reader;
    std::vector<CastMessage> messages;
    // Single bytes split the header and the record at every possible place; append() has to return
    // true while a frame is incomplete.
    for (uint8_t byte : stream) {
        ASSERT_TRUE(reader.append(&byte, 1, messages));
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].payloadUtf8, "two");
    EXPECT_EQ(reader.pending(), 0u);

    // The first header reads 65537, one above the bound. The second announces two bytes, and both
    // arrive, but they form an unfinished varint.
    const std::vector<std::pair<std::string, plat::Data>> bad = {
        {"over 64 KiB", {0x00, 0x01, 0x00, 0x01}},
        {"record that does not decode", {0x00, 0x00, 0x00, 0x02, 0xff, 0xff}},
    };
    for (const auto& [name, bytes] : bad) {
        CastFrameReader failing;
        messages.clear();
        EXPECT_FALSE(failing.append(bytes.data(), bytes.size(), messages)) << name;
        EXPECT_TRUE(failing.failed()) << name;
        // A failure is final: even well-formed frames are refused afterwards.
        EXPECT_FALSE(failing.append(stream.data(), stream.size(), messages)) << name;
        EXPECT_TRUE(messages.empty()) << name;
    }
    // Exactly 64 KiB is allowed: the reader waits for the rest.
    CastFrameReader atBound;
    // 0x00010000 is 65536.
    plat::Data header{0x00, 0x01, 0x00, 0x00};
    EXPECT_TRUE(atBound.append(header.data(), header.size(), messages));
}
