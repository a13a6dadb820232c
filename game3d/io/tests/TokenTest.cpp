// The token grammar shared by the engine's text formats: identifiers, comments, quoted texts and
// numbers, read from memory and, for numbers, from a real file as well.

#include "game3d/io/tests/EngineFiles.h"

#include <functional>
#include <vector>

namespace Hollo3D::testing {
namespace {

// Each result other than 1 counts as the end of the input. Tokens over 63 characters would be cut
// by the buffer.
std::string nextToken(CIObasic& io) {
    char token[64];
    return io.ReadString(token, sizeof token) == 1 ? token : "<end>";
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

struct TokenCase {
    const char* text;
    std::function<std::string(CIObasic&)> read;  // what was read, then the token after it
    std::string expected;
};

// Each case returns what was read followed by the next token, so it also checks where the reader
// stopped.
TEST(Tokens, ReadFromMemory) {
    auto uid = [](char delimiter) {
        return [delimiter](CIObasic& io) {
            // Stored before the next read: within one expression the two reads could run in either
            // order, and both move the same reader.
            const std::string id = hex(io.ReadUID(delimiter));
            return id + " " + nextToken(io);
        };
    };
    // SkipComment gets a token that has already been read, so it must work from the token's text
    // as well as from the reader behind it.
    auto comment = [](CIObasic& io) {
        char token[8];
        io.ReadString(token, sizeof token);
        const std::string kind = io.SkipComment(token) ? "comment " : "token ";
        return kind + nextToken(io);
    };
    // The size under test is passed on instead of the buffer's real 64 bytes; with 4, "quoted
    // text" is cut to "quo" and the rest up to the quote is skipped.
    auto quoted = [](size_t size) {
        return [size](CIObasic& io) {
            char text[64];
            io.ReadDelimited(text, size, '"');
            const std::string read = text;
            return read + "|" + nextToken(io);
        };
    };
    auto cutToken = [](CIObasic& io) {
        char token[4];
        io.ReadString(token, sizeof token);
        const std::string read = token;
        return read + " " + nextToken(io);
    };
    auto skipTo = [](CIObasic& io) {
        const std::string found = io.SkipTo("*/") ? "found " : "not found ";
        return found + nextToken(io);
    };
    const TokenCase cases[] = {
        {"'btn1' x", uid('\''), "316E7462 x"},
        {"'btn'", uid('\''), "006E7462 <end>"},
        {"\"ab\"", uid('"'), "00006261 <end>"},
        {"\"abcdefghijklmnopqrstuvwxyz\" x", uid('"'), "64636261 x"},  // counts by its first four
        {"/* x */ *TAG", comment, "comment *TAG"},
        {"/*x\n*/*TAG", comment, "comment *TAG"},
        {"// *NOT a tag\n*TAG", comment, "comment *TAG"},
        {"//\n*TAG", comment, "comment *TAG"},
        {"/ *TAG", comment, "token *TAG"},
        {"a**/b", skipTo, "found b"},
        {"a*b", skipTo, "not found <end>"},
        {"  \"quoted text\"\ttail", quoted(64), "quoted text|tail"},
        {"\"quoted text\" tail", quoted(4), "quo|tail"},
        {"no quote", quoted(64), "|<end>"},
        {"abcdefg next", cutToken, "abc next"},
        {" \t\n", [](CIObasic& io) { return nextToken(io); }, "<end>"},
    };
    for (const auto& c : cases) {
        CIOmemory io;
        fill(io, c.text);
        EXPECT_EQ(c.read(io), c.expected) << c.text;
    }
}

enum class Reader { Integer, Int, Int3, Float, Float2 };

struct NumberCase {
    const char* text;
    Reader reader;
    int result;
    std::vector<double> values;
    std::string rest;  // the next token
};

// ReadInteger follows the prefix, so "010" is 8 there, while ReadInt takes it as decimal 10. The
// result counts the values read. It is 0 when the first text is no number, which then stays
// unread, and -1 when the input ends before the first value; ending after one value, as in "3" for
// Float2, still gives 1. The fractions used are exact in binary, so they can be compared without a
// tolerance.
const NumberCase kNumbers[] = {
    {"0x1F", Reader::Integer, 1, {31}, "<end>"}, {"010", Reader::Integer, 1, {8}, "<end>"},
    {"-0X1f;", Reader::Integer, 1, {-31}, ";"},  {"010", Reader::Int, 1, {10}, "<end>"},
    {"+42abc", Reader::Int, 1, {42}, "abc"},     {"x1", Reader::Int, 0, {}, "x1"},
    {"  ", Reader::Int, -1, {}, "<end>"},        {" 1\n-2\t3 4", Reader::Int3, 3, {1, -2, 3}, "4"},
    {"1 2 y", Reader::Int3, 2, {1, 2}, "y"},     {"-1.5e2", Reader::Float, 1, {-150}, "<end>"},
    {".5", Reader::Float, 1, {0.5}, "<end>"},    {"2.5E-1,", Reader::Float, 1, {0.25}, ","},
    {"e5", Reader::Float, 0, {}, "e5"},          {"3 x", Reader::Float2, 1, {3}, "x"},
    {"3", Reader::Float2, 1, {3}, "<end>"},
};

// Reads with the case's reader: the result, then each value read.
std::vector<double> readNumbers(CIObasic& io, Reader reader, int& result) {
    int i[3] = {};
    float f[2] = {};
    switch (reader) {
        case Reader::Integer:
            result = io.ReadInteger(&i[0]);
            break;
        case Reader::Int:
            result = io.ReadInt(&i[0]);
            break;
        case Reader::Int3:
            result = io.ReadInt3(&i[0], &i[1], &i[2]);
            break;
        case Reader::Float:
            result = io.ReadFloat(&f[0]);
            break;
        case Reader::Float2:
            result = io.ReadFloat2(&f[0], &f[1]);
            break;
    }
    std::vector<double> values;
    // The result is used as the count, so 0 and -1 both give an empty list. Integers and floats
    // are widened to double to share one table.
    for (int n = 0; n < result; ++n) {
        values.push_back(reader == Reader::Float || reader == Reader::Float2 ? f[n] : i[n]);
    }
    return values;
}

void expectNumbers(CIObasic& io, const NumberCase& c) {
    int result = 0;
    auto values = readNumbers(io, c.reader, result);
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(values, c.values) << c.text;
    // Read last, because it shows how much the number took: "+42abc" must leave "abc", and "x1"
    // must still be whole.
    EXPECT_EQ(nextToken(io), c.rest) << c.text;
}

TEST(Tokens, NumbersFromMemory) {
    for (const auto& c : kNumbers) {
        CIOmemory io;
        fill(io, c.text);
        expectNumbers(io, c);
    }
}

using TokenFiles = EngineFiles;

// Runs the same table through stdio, so the two readers cannot drift apart. Each case overwrites
// the same file, and opening it for writing empties it first.
TEST_F(TokenFiles, NumbersFromAFileMatchMemory) {
    for (const auto& c : kNumbers) {
        CIOfile io;
        ASSERT_TRUE(io.FileOpen(write("number.txt", c.text).c_str(), "rb"));
        expectNumbers(io, c);
    }
}

// Texts far longer than their buffers are cut, the rest skipped, and reading goes on normally.
TEST(Tokens, LongTextsAreCutAndSkipped) {
    const std::string letters(5000, 'q');
    const std::string digits(5000, '7');
    CIOmemory io;
    // The texts stand in the order in which they are read below. A reader that left any part of a
    // long one behind would hand it to the next call.
    fill(io, "'" + letters + "' \"" + letters + "\" " + letters + " " + digits + " 12 *TAG");

    // Four times 'q', which is 0x71; the other 4996 letters only have to be skipped.
    EXPECT_EQ(io.ReadUID('\''), 0x71717171u);
    char text[8];
    io.ReadDelimited(text, sizeof text, '"');
    // Eight bytes hold seven letters and the terminator.
    EXPECT_STREQ(text, "qqqqqqq");
    EXPECT_EQ(io.ReadString(text, sizeof text), 1);
    EXPECT_STREQ(text, "qqqqqqq");
    int value = 0;
    // The value itself is not checked; what counts is that the next number starts at 12 and not
    // within the remaining digits.
    EXPECT_EQ(io.ReadInt(&value), 1);  // consumed whole, converted from its first 255 digits
    EXPECT_EQ(io.ReadInt(&value), 1);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(nextToken(io), "*TAG");
}

}  // namespace
}  // namespace Hollo3D::testing
