#pragma once
// A stream the engine reads its files through, and the token grammar every engine text format
// shares: white-space separated tokens, "*" tags, "{" "}" blocks, double-quoted texts, "//" and
// "/*" ... "*/" comments. The formatted readers answer like fscanf: the number of values read,
// 0 when the next token is not a number, -1 at the end of the data. Readers that fill a buffer
// take its size and never write past it: a longer token or text is cut and the rest skipped.

#include <cstddef>
#include <cstdint>

namespace Hollo3D {

constexpr int TAG_UID_SIZE = 16;

// Up to four characters packed into an identifier, the first in the lowest byte.
constexpr uint32_t MakeUID(const char* text) {
    uint32_t value = 0;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return value;
}

class CIObasic {
public:
    virtual ~CIObasic() = default;

    virtual bool FileOpen(const char* name, const char* mode) = 0;
    virtual int FileClose() = 0;
    virtual int FileSeek(long offset, int whence) = 0;
    virtual void FileRewind() = 0;
    virtual bool FileEOF() = 0;
    virtual long FileTell() = 0;
    virtual int FileFlush() = 0;
    virtual size_t FileRead(void* buffer, size_t size, size_t count) = 0;
    virtual size_t FileWrite(const void* buffer, size_t size, size_t count) = 0;
    virtual int FileGetC() = 0;
    virtual int FileUngetC(int c) = 0;
    virtual char* FileGetS(char* buffer, int size) = 0;

    // The next token, cut to size - 1 characters; 1, or -1 at the end of the data.
    virtual int ReadString(char* token, size_t size);
    virtual int ReadInteger(int* value) = 0;  // "%i": decimal, 0x hexadecimal, leading-0 octal
    virtual int ReadInt(int* value) = 0;      // "%d"
    virtual int ReadInt2(int* a, int* b);
    virtual int ReadInt3(int* a, int* b, int* c);
    virtual int ReadFloat(float* value) = 0;
    virtual int ReadFloat2(float* a, float* b);
    virtual int ReadFloat3(float* a, float* b, float* c);
    virtual int FileSize() = 0;
    virtual bool IsOpen() = 0;

    // Skips white space; false when the data has ended.
    bool SkipSpace();
    // Consumes the comment that token opens ("//" to the end of the line, "/*" past "*/");
    // false for any other token.
    bool SkipComment(const char* token);
    // Reads until the whole text has been read in sequence; false at the end of the data.
    bool SkipTo(const char* text);
    // Skips past the first delimiter, then copies up to the next one (cut to size - 1 characters,
    // the rest of the text skipped) and terminates the buffer.
    void ReadDelimited(char* buffer, size_t size, char delimiter);
    // A delimited text of up to four characters packed into a u32, the first character in the
    // lowest byte; a longer text counts by its first four characters.
    uint32_t ReadUID(char delimiter);
};

}  // namespace Hollo3D
