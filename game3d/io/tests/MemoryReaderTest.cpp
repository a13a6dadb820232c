// The memory reader: all-or-nothing reads, clamped seeks, lines, loads from another reader, and
// the check on a closed reader.

#include "game3d/io/tests/EngineFiles.h"

namespace Hollo3D::testing {
namespace {

TEST(MemoryReader, ReadsAndWritesAllOrNothing) {
    CIOmemory io;
    fill(io, "0123456789");
    ASSERT_EQ(io.FileSeek(1, 0), 0);
    char bytes[16] = {};
    EXPECT_EQ(io.FileRead(bytes, 1, 10), 0u);  // 9 left
    // Two items of 5 need 10 bytes and 9 are left. The one item that would fit is not read either,
    // unlike with fread.
    EXPECT_EQ(io.FileRead(bytes, 5, 2), 0u);
    // A refused read leaves both the caller's buffer and the position as they were.
    EXPECT_STREQ(bytes, "");
    EXPECT_EQ(io.FileTell(), 1);
    EXPECT_EQ(io.FileRead(bytes, 3, 3), 3u);
    EXPECT_STREQ(bytes, "123456789");
    EXPECT_TRUE(io.FileEOF());
    EXPECT_EQ(io.FileGetC(), -1);

    io.FileRewind();
    // The write replaces "01" and moves the position to 2. Only 8 bytes then remain, so the 9-byte
    // write below is refused whole and the next byte read is still '2'.
    EXPECT_EQ(io.FileWrite("ab", 1, 2), 2u);
    EXPECT_EQ(io.FileWrite(bytes, 1, 9), 0u) << "writing never grows the buffer";
    EXPECT_EQ(io.FileGetC(), '2');
    EXPECT_EQ(io.FileUngetC('x'), 'x');
    EXPECT_EQ(io.FileGetC(), '2') << "the byte is not written back";
    EXPECT_EQ(io.FileSize(), 10);
}

TEST(MemoryReader, SeeksOutsideTheBufferClampAndFail) {
    struct Case {
        long offset;
        int whence;
        int result;
        long position;
    };
    // Each case starts at position 3 of 10 bytes. For example, 8 from the current position aims at
    // 11, so it stops at 10 and answers -1. An unknown origin (5) answers 0 and moves nothing. The
    // huge offset must not be narrowed: cut to 32 bits it would be 0 and the seek would succeed.
    const Case cases[] = {
        {4, 0, 0, 4},   {10, 0, 0, 10}, {11, 0, -1, 10}, {-1, 0, -1, 0},  {3, 1, 0, 6}, {-4, 1, -1, 0},
        {8, 1, -1, 10}, {-2, 2, 0, 8},  {1, 2, -1, 10},  {-11, 2, -1, 0}, {7, 5, 0, 3}, {1L << 62, 1, -1, 10},
    };
    for (const auto& c : cases) {
        CIOmemory io;
        fill(io, "0123456789");
        io.FileSeek(3, 0);
        EXPECT_EQ(io.FileSeek(c.offset, c.whence), c.result) << c.offset << " from " << c.whence;
        EXPECT_EQ(io.FileTell(), c.position) << c.offset << " from " << c.whence;
    }
    CIOmemory io;
    fill(io, "x");
    EXPECT_EQ(io.FileUngetC('x'), -1) << "nothing before the start";
}

TEST(MemoryReader, GetsLinesUpToTheirNewline) {
    CIOmemory io;
    fill(io, "one\ntwo three\n");
    char line[8];
    EXPECT_STREQ(io.FileGetS(line, sizeof line), "one\n");
    // A size of 5 leaves room for 4 characters and the terminator; the next call goes on within
    // the same line.
    EXPECT_STREQ(io.FileGetS(line, 5), "two ");
    EXPECT_STREQ(io.FileGetS(line, sizeof line), "three\n");
    EXPECT_EQ(io.FileGetS(line, sizeof line), nullptr);
    io.FileRewind();
    // With size 0 there is no room even for the terminator, so the answer is null. Size 1 gives an
    // empty string, which callers must not take for the end.
    EXPECT_EQ(io.FileGetS(line, 0), nullptr);
    EXPECT_STREQ(io.FileGetS(line, 1), "");
}

TEST(MemoryReader, LoadsFromAnotherReader) {
    CIOmemory archive;
    fill(archive, "0123456789");
    CIOmemory io;
    EXPECT_EQ(io.LoadFromReader(&archive, 0), 10) << "0: the whole reader";
    archive.FileSeek(6, 0);
    // The archive stands at 6, so only 4 of the 8 bytes exist. The last argument keeps 2 bytes
    // free in front of them, which makes the size 6 and puts "6789" at offset 2.
    EXPECT_EQ(io.LoadFromReader(&archive, 8, 2), 4) << "a short read past the end";
    EXPECT_EQ(io.FileSize(), 6);
    char bytes[4];
    io.FileSeek(2, 0);
    ASSERT_EQ(io.FileRead(bytes, 1, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "6789");
    // The archive is now at its end. A load that gets nothing also closes the reader, so the
    // earlier content is gone.
    EXPECT_EQ(io.LoadFromReader(&archive, 3), 0);
    EXPECT_FALSE(io.IsOpen());
    EXPECT_EQ(io.FileClose(), -1);
}

TEST(MemoryReaderDeathTest, AClosedReaderFailsItsCheck) {
    // This style runs the test program again for each death check instead of only forking, which
    // is slower but sound when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CIOmemory io;
    EXPECT_DEATH(io.FileGetC(), "Assertion failed: \\(m_data\\), function FileGetC, file .*CIOmemory.cpp");
    char token[8];
    EXPECT_DEATH(io.ReadString(token, sizeof token), "\\(m_data\\)");
    CIOfile file;
    EXPECT_DEATH(file.FileTell(), "Assertion failed: \\(m_inf\\), function FileTell, file .*CIOfile.cpp");
}

}  // namespace
}  // namespace Hollo3D::testing
