// Bit streams: network byte order, byte runs, the single bit, and reads that fail cleanly.
#include "platform/peer/BitStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::peer::BitStream;

// Copies the used bytes, a partly filled last one included, so that tests compare the padding too.
std::vector<uint8_t> bytesOf(const BitStream& stream) {
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

TEST(BitStream, WritesBigEndianIntegersBytesAndATrailingBit) {
    BitStream stream;
    stream.Write(uint8_t(142));
    stream.Write(uint8_t(14));
    stream.Write(uint8_t(21));
    stream.Write(true);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 25u);
    // The lone bit takes the top of a fourth byte, 1000 0000; the seven bits under it stay zero.
    EXPECT_EQ(bytesOf(stream), (std::vector<uint8_t>{142, 14, 21, 0x80}));

    BitStream mixed;
    mixed.Write(uint16_t(0x0102));
    mixed.Write(uint32_t(0x03040506));
    mixed.Write(int16_t(-2));
    mixed.Write("ab", 2);
    mixed.Write(false);
    mixed.Write(uint8_t(0xFF));  // after a bit, bytes straddle byte boundaries
    // The false bit and the first seven ones of 0xFF make 0x7F; the eighth one opens the next
    // byte, 0x80. The -2 goes out in two's complement as 0xFF 0xFE.
    EXPECT_EQ(bytesOf(mixed), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xFF, 0xFE, 'a', 'b', 0x7F, 0x80}));

    uint16_t u16 = 0;
    uint32_t u32 = 0;
    int16_t s16 = 0;
    char text[2] = {};
    bool bit = true;
    uint8_t last = 0;
    // The reader is given 12 whole bytes, 96 bits, though 89 were written, so seven padding bits
    // stay unread.
    BitStream reader(mixed.GetData(), mixed.GetNumberOfBytesUsed());
    ASSERT_TRUE(reader.Read(u16) && reader.Read(u32) && reader.Read(s16) && reader.Read(text, 2) && reader.Read(bit) &&
                reader.Read(last));
    EXPECT_EQ(u16, 0x0102);
    EXPECT_EQ(u32, 0x03040506u);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(std::string(text, 2), "ab");
    EXPECT_FALSE(bit);
    EXPECT_EQ(last, 0xFF);
}

TEST(BitStream, AReadPastTheEndFailsAndMovesNothing) {
    const uint8_t data[] = {0x8E, 0x00, 0x07};
    BitStream reader(data, sizeof data);
    uint32_t u32 = 42;
    char run[4] = {'k', 'e', 'e', 'p'};
    // The three failing calls each want 32 bits where 24 are left.
    EXPECT_FALSE(reader.Read(u32));
    EXPECT_EQ(u32, 42u);
    EXPECT_FALSE(reader.Read(run, 4));
    EXPECT_EQ(std::string(run, 4), "keep");
    EXPECT_FALSE(reader.IgnoreBytes(4));
    EXPECT_EQ(reader.GetNumberOfUnreadBits(), 24u);

    uint8_t id = 0;
    uint16_t u16 = 0;
    // Together these need exactly the 24 bits, so they succeed only if the failed calls moved
    // nothing.
    ASSERT_TRUE(reader.Read(id) && reader.Read(u16));
    EXPECT_EQ(id, 0x8E);
    EXPECT_EQ(u16, 7);
    bool bit = true;
    EXPECT_FALSE(reader.Read(bit));
    EXPECT_TRUE(bit);
    // An empty run needs no bits and succeeds even at the end.
    EXPECT_TRUE(reader.Read(run, 0));
}

}  // namespace
