// The projector channel's commands, written and read byte for byte against the channel's layout.

#include "app/sending/ZKPicoAudio.h"
#include "app/sending/ZKPicoFrame.h"
#include "app/sending/ZKPicoHeartbeat.h"
#include "app/sending/ZKPicoImage.h"
#include "app/sending/ZKPicoMediaStreamingCommand.h"
#include "app/sending/ZKPicoMediaStreamingDataBlock.h"
#include "app/sending/ZKPicoNotification.h"
#include "app/sending/ZKPicoQueryInfoCommand.h"
#include "app/sending/ZKPicoRequest.h"
#include "app/sending/ZKPicoSetDataCommand.h"
#include "platform/core/ProgrammingError.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Lowest byte first: 900 is 0x384 and becomes 84 03 00 00.
Bytes le32(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// The low half comes first: 5000000000 is 0x12A05F200 and becomes 00 f2 05 2a 01 00 00 00.
Bytes le64(uint64_t value) {
    Bytes bytes = le32(uint32_t(value));
    Bytes high = le32(uint32_t(value >> 32));
    bytes.insert(bytes.end(), high.begin(), high.end());
    return bytes;
}

// A command laid out field by field: tag, flag 0, len, two reserved bytes, four block words, payload.
Bytes layout(uint32_t tag, uint8_t len, std::array<uint32_t, 4> words, const Bytes& payload = {}) {
    // The header is 4 + 4 + 16 = 24 bytes. The len argument is written as given and never checked
    // against the payload; the callers pass 16, the size of the four words alone.
    Bytes bytes = le32(tag);
    bytes.insert(bytes.end(), {0, len, 0, 0});
    for (uint32_t word : words) {
        Bytes encoded = le32(word);
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A picture with detail everywhere, so that its JPEG is a few kilobytes at least.
Bytes noisyJPEG(int width, int height) {
    // The seed is fixed, so every run gets the same picture. Noise compresses badly, which is what
    // keeps the JPEG large.
    const auto pixels = support::randomBytes(size_t(width) * size_t(height) * 4, 7);
    const auto image = plat::Image::fromPixels(width, height, pixels.data(), size_t(width) * 4,
                                               plat::Image::PixelFormat::RGBA, plat::Image::AlphaMode::Straight);
    return plat::encodeJPEG(image, 0.7).value();
}

// The words start at byte 8, after tag, flag, len and the reserved bytes, so index 3 covers bytes
// 20 to 23 and the command must hold at least 24. The top byte is cast to unsigned first because a
// shift by 24 could otherwise reach the sign bit of an int.
uint32_t wordOf(const Bytes& command, int index) {
    return command[8 + 4 * index] | command[9 + 4 * index] << 8 | command[10 + 4 * index] << 16 |
           uint32_t(command[11 + 4 * index]) << 24;
}

TEST(PicoCommand, WorkedExamplesOnTheWire) {
    const auto heartbeat = ZKPicoFrame::make(0, ZKPicoHeartbeat());
    // The prefix is two little-endian words: the number given to make(), here 0, and the length of
    // the command, 24 or 0x18.
    EXPECT_EQ(heartbeat.prefix, (Bytes{0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00}));
    // A heartbeat is a bare header with tag 4; even its len byte is 0, where the other built
    // commands carry 16.
    EXPECT_EQ(heartbeat.command, Bytes{0x04} + Bytes(23, 0));

    const Bytes jpeg = noisyJPEG(640, 480);
    // The next line takes 900 bytes by iterator, so a shorter JPEG has to stop the test here.
    ASSERT_GT(jpeg.size(), 900u);
    // A cut-off JPEG is enough, because the command needs only the size stored near the start of
    // the picture, not its decoded pixels.
    const Bytes payload(jpeg.begin(), jpeg.begin() + 900);
    const auto picture = ZKPicoFrame::make(3, ZKPicoImage(payload));
    // The length counts header and payload: 24 + 900 = 924, or 0x39c.
    EXPECT_EQ(picture.prefix, (Bytes{0x03, 0x00, 0x00, 0x00, 0x9c, 0x03, 0x00, 0x00}));
    // The words read 1, then 0x280 = 640 wide, 0x1e0 = 480 high and 0x384 = 900 payload bytes.
    const Bytes header{0x02, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                       0x80, 0x02, 0x00, 0x00, 0xe0, 0x01, 0x00, 0x00, 0x84, 0x03, 0x00, 0x00};
    EXPECT_EQ(picture.command, header + payload);

    EXPECT_EQ(ZKPicoFrame::commandLength(picture.prefix), 924u);
    // A prefix is exactly 8 bytes; empty, one short and one too long must all give no length
    // rather than a guess.
    for (size_t size : {0, 7, 9}) {
        EXPECT_EQ(ZKPicoFrame::commandLength(Bytes(size, 0x01)), std::nullopt) << size;
    }
}

TEST(PicoCommand, PictureSizeAgreesWithIdentify) {
    TestHome home;
    for (auto [width, height] : {std::pair{1, 1}, {17, 9}, {640, 480}, {1366, 768}}) {
        const Bytes jpeg = noisyJPEG(width, height);
        const auto file = home.path() / "picture.jpg";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before identify opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
        const auto identify = support::runProcess({"identify", "-format", "%w %h", file.string()});
        ASSERT_EQ(identify.exitCode, 0) << identify.err;

        const Bytes command = ZKPicoImage(jpeg).data();
        // Words 1 and 2 are compared with an independent reader of the same file, so a mistake in
        // the size parsing cannot confirm itself.
        EXPECT_EQ(identify.out, std::to_string(wordOf(command, 1)) + " " + std::to_string(wordOf(command, 2)));
        EXPECT_EQ(wordOf(command, 3), jpeg.size());
    }

    // Bytes that are no picture still make a command, of size 0 x 0.
    const Bytes garbage = support::bytesOf("not a picture");
    EXPECT_EQ(ZKPicoImage(garbage).data(), layout(2, 16, {1, 0, 0, 13}, garbage));
}

// The expected bytes are put together by the helpers above, not by the command classes, so both
// sides would have to be wrong in the same way to agree.
TEST(PicoCommand, EveryBuiltCommandMatchesItsLayout) {
    using Media = ZKPicoMediaStreamingCommand;
    ZKPicoMediaStreamingDataBlock block;
    block.setCarryData({9, 8, 7});
    // Setting number 2 and position 1 gives the words 1, 2, 1, 1; the first and last are supplied
    // by the request itself.
    ZKPicoRequest request;
    request.setSplitNumber(2);
    request.setSplitPosition(1);
    ZKPicoSetDataCommand namedHost;
    namedHost.setHostname("Küchen Nord");  // 12 UTF-8 bytes
    ZKPicoCommand raw;
    // The three setters take values wider than their fields on the wire, and only the low bits are
    // written: tag 7, flag 0xff and len 0x10.
    raw.setTag(0x100000007);
    raw.setFlag(0x1ff);
    raw.setLen(0x110);

    // Each row holds a name, the built bytes and the expected bytes. In the tag 8 rows the words
    // are operation, value type, value size and a zero; type 1 has 4 bytes, type 2 has 8 and type
    // 3 is text. Text sizes count UTF-8 bytes, so "Lümora" is 7. Stop and end are the same command
    // on the wire.
    const std::vector<std::pair<std::string, std::pair<Bytes, Bytes>>> table = {
        {"heartbeat", {ZKPicoHeartbeat().data(), Bytes{4} + Bytes(23, 0)}},
        {"audio", {ZKPicoAudio(Bytes{1, 2, 3, 4}).data(), layout(2, 16, {5, 0, 0, 4}, {1, 2, 3, 4})}},
        {"data block", {block.data(), layout(2, 16, {6, 0, 0, 3}, {9, 8, 7})}},
        {"request", {request.data(), layout(6, 16, {1, 2, 1, 1})}},
        {"auto split", {ZKPicoRequest::autoSplitRequest().data(), layout(6, 16, {1, 0, 0, 1})}},
        {"set data, empty", {ZKPicoSetDataCommand().data(), layout(9, 16, {1, 0, 0, 0})}},
        {"set data, named", {namedHost.data(), layout(9, 16, {1, 0, 0, 12}, support::bytesOf("Küchen Nord"))}},
        {"query info", {ZKPicoQueryInfoCommand().data(), layout(5, 16, {1, 0, 0, 0})}},
        {"low bits of wide fields", {raw.data(), Bytes{7, 0, 0, 0, 0xff, 0x10} + Bytes(18, 0)}},
        {"start", {Media::startMediaStreamingCommand().data(), layout(8, 16, {1, 0, 0, 0})}},
        {"stop", {Media::stopMediaStreamingCommand().data(), layout(8, 16, {2, 0, 0, 0})}},
        {"end", {Media::endMediaStreamingCommand().data(), layout(8, 16, {2, 0, 0, 0})}},
        {"length",
         {Media::getLengthMediaStreamingCommand(0x0102030405060708).data(),
          layout(8, 16, {3, 2, 8, 0}, le64(0x0102030405060708))}},
        {"seekable", {Media::seekableMediaStreamingCommand().data(), layout(8, 16, {4, 1, 4, 0}, le32(1))}},
        {"read", {Media::readMediaStreamingCommand(5000000000).data(), layout(8, 16, {5, 2, 8, 0}, le64(5000000000))}},
        {"eof", {Media::eofMediaStreamingCommand().data(), layout(8, 16, {7, 0, 0, 0})}},
        {"pause", {Media::pauseMediaStreamingCommand().data(), layout(8, 16, {11, 0, 0, 0})}},
        {"resume", {Media::resumeMediaStreamingCommand().data(), layout(8, 16, {12, 0, 0, 0})}},
        {"volume up", {Media::volumeUpMediaStreamingCommand().data(), layout(8, 16, {16, 0, 0, 0})}},
        {"volume down", {Media::volumeDownMediaStreamingCommand().data(), layout(8, 16, {17, 0, 0, 0})}},
        {"http start", {Media::startHTTPMeidaStreamingCommand().data(), layout(8, 16, {18, 0, 0, 0})}},
        {"http stop", {Media::stopHTTPMeidaStreamingCommand().data(), layout(8, 16, {19, 0, 0, 0})}},
        {"url",
         {Media::getURLResponseWithURL("http://127.0.0.1/a.mp4").data(),
          layout(8, 16, {20, 3, 22, 0}, support::bytesOf("http://127.0.0.1/a.mp4"))}},
        {"user agent",
         {Media::getUserAgentResponseWithUserAgent("Lümora").data(),
          layout(8, 16, {21, 3, 7, 0}, support::bytesOf("Lümora"))}},
        {"empty text", {Media::responseWithCommand(21, "").data(), layout(8, 16, {21, 3, 0, 0})}},
        {"audio streaming", {Media::startAudioStreamingCommand().data(), layout(8, 16, {22, 0, 0, 0})}},
    };
    for (const auto& [name, row] : table) {
        const auto& [actual, expected] = row;
        EXPECT_EQ(actual, expected) << name;
        // The header reads back as it was laid out.
        const auto header = ZKPicoCommand::fromData(actual);
        // One byte is enough to compare the tag, since every tag in the table is below 256; byte 5
        // is len.
        EXPECT_EQ(header.tag(), expected[0]) << name;
        EXPECT_EQ(header.len(), expected[5]) << name;
        EXPECT_EQ(header.data(), Bytes(expected.begin(), expected.begin() + 24)) << name;
    }

    // A text value that was never set differs from an empty one: the "empty text" row is written
    // with size 0, while this one throws.
    Media textWithoutBytes;
    textWithoutBytes.setDataType(3);
    try {
        textWithoutBytes.data();
        // Without this line, a call that did not throw would let the test pass.
        ADD_FAILURE() << "a text value without bytes was written";
    } catch (const plat::ProgrammingError& error) {
        EXPECT_EQ(error.text(), "_stringData should not be nil!");
    }
}

TEST(PicoCommand, ReceivedCommandsAreRead) {
    const Bytes address = support::bytesOf("http://127.0.0.1/");  // 17 characters
    struct WebAddress {
        const char* name;
        Bytes bytes;
        std::optional<std::string> webURL;
    };
    // Word 0 must be 1, word 1 is the length of the address and word 2 must be 1. The address is
    // taken from the end of the payload, after one closing zero if there is one, which is why the
    // leading "xx" is skipped. A length of 18 does not fit the 17 characters before the zero, and
    // 0xffffffff must be refused without wrapping around.
    const std::vector<WebAddress> answers = {
        {"with zero", layout(5, 16, {1, 17, 1, 0}, address + Bytes{0}), "http://127.0.0.1/"},
        {"without zero", layout(5, 16, {1, 17, 1, 0}, address), "http://127.0.0.1/"},
        {"text before it", layout(5, 16, {1, 17, 1, 0}, support::bytesOf("xx") + address + Bytes{0}),
         "http://127.0.0.1/"},
        {"word 2 is 0", layout(5, 16, {1, 17, 0, 0}, address + Bytes{0}), std::nullopt},
        {"word 0 is 2", layout(5, 16, {2, 17, 1, 0}, address), std::nullopt},
        {"longer than the payload", layout(5, 16, {1, 18, 1, 0}, address + Bytes{0}), std::nullopt},
        {"far too long", layout(5, 16, {1, 0xffffffff, 1, 0}, address), std::nullopt},
        {"not ASCII", layout(5, 16, {1, 18, 1, 0}, support::bytesOf("http://127.0.0.1/\xc3\xa9")), std::nullopt},
        {"no payload", layout(5, 16, {1, 0, 1, 0}), std::nullopt},
    };
    for (const auto& answer : answers) {
        const auto parsed = ZKPicoQueryInfoCommand::fromData(answer.bytes);
        // A mismatch ends the test here, so the dereferences below are reached only when both
        // sides have a value.
        ASSERT_EQ(parsed.webURL().has_value(), answer.webURL.has_value()) << answer.name;
        if (answer.webURL) {
            EXPECT_EQ(parsed.webURL()->absoluteString(), *answer.webURL) << answer.name;
        }
    }

    // Only exactly 1 means accepted. The value 0x101 has 1 as its low byte and shows that the
    // whole word is compared.
    for (auto [result, accepted] : {std::pair{1u, true}, {0u, false}, {2u, false}, {0x101u, false}}) {
        const auto answer = ZKPicoRequest::fromData(layout(6, 16, {1, 3, 2, result}));
        EXPECT_EQ(answer.isSplitRequestAccept(), accepted) << result;
        EXPECT_EQ(answer.getSplitRequestResult(), result);
        EXPECT_EQ(answer.splitNumber(), 3);
        EXPECT_EQ(answer.splitPosition(), 2);
    }

    // An INT64 value is the last 8 bytes whatever the size word says; an INT32 the last 4.
    const auto length = ZKPicoMediaStreamingCommand::fromData(layout(8, 16, {8, 2, 4, 0}, le64(0x1122334455667788)));
    EXPECT_EQ(length.fileOperation(), 8);
    EXPECT_EQ(length.dataSize(), 4u);
    // The type word 2 decides that 8 bytes are read, although the size word claims 4.
    EXPECT_EQ(length.additionalData(), 0x1122334455667788u);
    // The payload is aa 4b 00 00 00; its last four bytes give 75, and the leading aa is ignored.
    const auto time = ZKPicoMediaStreamingCommand::fromData(layout(8, 16, {9, 1, 4, 0}, Bytes{0xaa} + le32(75)));
    EXPECT_EQ(time.additionalData(), 75u);
    // For this answer the result is in the fourth word, not in the payload.
    const auto stop = ZKPicoMediaStreamingCommand::fromData(layout(8, 16, {19, 0, 0, 6}));
    EXPECT_EQ(stop.requestResult(), 6);
    // Received text is not kept: neither the number nor the string is filled from a type 3
    // payload.
    const auto url = ZKPicoMediaStreamingCommand::fromData(layout(8, 16, {20, 3, 4, 0}, support::bytesOf("abcd")));
    EXPECT_EQ(url.additionalData(), 0u);
    EXPECT_FALSE(url.stringData());
    EXPECT_EQ(ZKPicoMediaStreamingCommand::operationName(13), "uncategorized media streaming: 13");

    const auto notification = ZKPicoNotification::fromData(layout(7, 16, {3, 2, 1, 99}));
    EXPECT_EQ(notification.notificationType(), 3u);
    EXPECT_EQ(notification.data1(), 2u);
    EXPECT_EQ(notification.data2(), 1u);

    // The fourth word carries the answer: 1 allows the change, 2 does not.
    EXPECT_TRUE(ZKPicoSetDataCommand::fromData(layout(9, 16, {1, 0, 0, 1})).isSetDataAllow());
    EXPECT_FALSE(ZKPicoSetDataCommand::fromData(layout(9, 16, {1, 0, 0, 2})).isSetDataAllow());

    const Bytes jpeg = noisyJPEG(32, 16);
    // A round trip: the size comes back from the words, and the picture bytes come back without
    // the header in front of them.
    const auto picture = ZKPicoImage::fromData(ZKPicoImage(jpeg).data());
    EXPECT_EQ(picture.format(), 1);
    EXPECT_EQ(picture.width(), 32u);
    EXPECT_EQ(picture.height(), 16u);
    EXPECT_EQ(picture.imageData(), jpeg);
}

// Commands shorter than the header: nothing is read, and nothing past the bytes (sanitizers watch).
TEST(PicoCommand, ShortCommandsReadNothing) {
    for (size_t size = 0; size < ZKPicoCommand::kHeaderLength; ++size) {
        // The filler is not zero, so a partial read would show: four such bytes taken as a tag
        // would give 0x01010101 instead of 0.
        const Bytes bytes(size, 0x01);
        const auto header = ZKPicoCommand::fromData(bytes);
        EXPECT_EQ(header.tag(), 0) << size;
        EXPECT_EQ(header.flag(), 0u);
        EXPECT_EQ(header.len(), 0);
        EXPECT_FALSE(header.CDB());

        // The derived readers must hold to the same rule as the plain header and leave their own
        // fields at zero, empty or refused.
        const auto picture = ZKPicoImage::fromData(bytes);
        EXPECT_EQ(picture.tag(), 0);
        EXPECT_EQ(picture.width(), 0u);
        EXPECT_TRUE(picture.imageData().empty());
        const auto media = ZKPicoMediaStreamingCommand::fromData(bytes);
        EXPECT_EQ(media.fileOperation(), 0);
        EXPECT_EQ(media.additionalData(), 0u);
        EXPECT_EQ(ZKPicoRequest::fromData(bytes).getSplitRequestResult(), 0u);
        EXPECT_FALSE(ZKPicoRequest::fromData(bytes).isSplitRequestAccept());
        EXPECT_EQ(ZKPicoNotification::fromData(bytes).notificationType(), 0u);
        EXPECT_FALSE(ZKPicoSetDataCommand::fromData(bytes).isSetDataAllow());
        EXPECT_FALSE(ZKPicoQueryInfoCommand::fromData(bytes).webURL());
    }
}

}  // namespace
