/*
 * Reads the text grammar through the virtual byte calls alone, so the same code serves a stdio
 * stream and a memory buffer. SkipSpace finds the start of a token, ReadString collects it, and a
 * caller hands that token to SkipComment to drop a comment it opens. The stream position is the
 * only state, and at most one byte is pushed back after a read, which is all that ungetc
 * guarantees.
 */
#include "game3d/io/CIObasic.h"

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace Hollo3D {
namespace {

bool isSpace(int c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads one value after another and stops at the first failure: how many were read, or the
// failure itself (0 or -1) when it came first.
template <typename T>
int readEach(CIObasic& io, int (CIObasic::*readOne)(T*), std::initializer_list<T*> values) {
    // With three values wanted, "1 2 x" gives 2, "x" gives 0 and ended data gives -1. Values after
    // the failing one are left unwritten.
    int count = 0;
    for (T* value : values) {
        int result = (io.*readOne)(value);
        if (result != 1) {
            return count == 0 ? result : count;
        }
        ++count;
    }
    return count;
}

}  // namespace

int CIObasic::ReadString(char* token, size_t size) {
    size_t stored = 0;
    size_t length = 0;
    if (SkipSpace()) {
        for (int c = FileGetC(); c != -1; c = FileGetC()) {
            if (isSpace(c)) {
                // The white space goes back so that a newline right after a "//" token is still
                // there for SkipComment; otherwise the next line would be skipped too.
                FileUngetC(c);
                break;
            }
            if (stored + 1 < size) {
                token[stored++] = static_cast<char>(c);
            }
            ++length;
        }
    }
    if (size > 0) {
        token[stored] = '\0';
    }
    // length counts the dropped characters as well, so a token cut down to nothing still answers
    // 1.
    return length == 0 ? -1 : 1;
}

int CIObasic::ReadInt2(int* a, int* b) {
    return readEach(*this, &CIObasic::ReadInt, {a, b});
}

int CIObasic::ReadInt3(int* a, int* b, int* c) {
    return readEach(*this, &CIObasic::ReadInt, {a, b, c});
}

int CIObasic::ReadFloat2(float* a, float* b) {
    return readEach(*this, &CIObasic::ReadFloat, {a, b});
}

int CIObasic::ReadFloat3(float* a, float* b, float* c) {
    return readEach(*this, &CIObasic::ReadFloat, {a, b, c});
}

bool CIObasic::SkipSpace() {
    for (int c = FileGetC(); c != -1; c = FileGetC()) {
        if (!isSpace(c)) {
            FileUngetC(c);
            return true;
        }
    }
    return false;
}

bool CIObasic::SkipComment(const char* token) {
    if (token == nullptr || token[0] != '/') {
        return false;
    }
    if (token[1] == '/') {
        for (int c = FileGetC(); c != -1 && c != '\n'; c = FileGetC()) {
        }
        return true;
    }
    if (token[1] == '*') {
        return SkipTo("*/");
    }
    return false;
}

bool CIObasic::SkipTo(const char* text) {
    const size_t length = std::strlen(text);
    if (length == 0) {
        return true;
    }
    // FileGetC yields 0 to 255, so the text is compared as unsigned bytes; a plain char above 127
    // could be negative and not match.
    const int first = static_cast<unsigned char>(text[0]);
    size_t matched = 0;
    for (int c = FileGetC(); c != -1; c = FileGetC()) {
        if (c == static_cast<unsigned char>(text[matched])) {
            if (++matched == length) {
                return true;
            }
        } else {
            matched = c == first ? 1 : 0;
        }
    }
    return false;
}

void CIObasic::ReadDelimited(char* buffer, size_t size, char delimiter) {
    const int mark = static_cast<unsigned char>(delimiter);
    int c = FileGetC();
    while (c != -1 && c != mark) {
        c = FileGetC();
    }
    size_t stored = 0;
    // Without an opening delimiter the data is used up and the buffer becomes an empty string. The
    // closing delimiter is consumed, not put back.
    if (c != -1) {
        for (c = FileGetC(); c != -1 && c != mark; c = FileGetC()) {
            if (stored + 1 < size) {
                buffer[stored++] = static_cast<char>(c);
            }
        }
    }
    if (size > 0) {
        buffer[stored] = '\0';
    }
}

uint32_t CIObasic::ReadUID(char delimiter) {
    // At most 15 characters and the terminator fit here, and MakeUID uses the first four: "AB"
    // packs to 0x4241.
    unsigned char id[TAG_UID_SIZE] = {};
    ReadDelimited(reinterpret_cast<char*>(id), sizeof id, delimiter);
    return MakeUID(reinterpret_cast<const char*>(id));
}

}  // namespace Hollo3D
