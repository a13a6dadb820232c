/*
 * Loads whole files into an owned byte buffer and serves the stream calls from it by moving a
 * position. LoadFile tries the pack first and then the disk; the pack path ends in LoadFromReader,
 * the disk path in SetBuffer, and both drop the old content. Reads and writes pass through Take,
 * which checks the range and advances. Text numbers are gathered in ReadNumber and converted by
 * sscanf, to match what a stdio stream would give. A null buffer means closed, and the position
 * stays between 0 and the size.
 */
#include "game3d/io/CIOmemory.h"

#include "engine/platform/FileUtils.h"
#include "game3d/core/Check.h"
#include "game3d/io/CDirectory.h"
#include "game3d/io/CPackTar.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace Hollo3D {
namespace {

constexpr size_t kScratchSize = 256;
// Shared by all readers, so two threads must not parse numbers at the same time, even from
// different buffers.
char s_numberScratch[kScratchSize];

bool isSign(int c) {
    return c == '+' || c == '-';
}
bool isDigit(int c) {
    return std::isdigit(c) != 0;
}
bool isHexDigit(int c) {
    return std::isxdigit(c) != 0;
}
bool isOctalDigit(int c) {
    return c >= '0' && c <= '7';
}
bool isHexMark(int c) {
    return c == 'x' || c == 'X';
}
bool isExponent(int c) {
    return c == 'e' || c == 'E';
}

}  // namespace

CIOmemory::CIOmemory(int size) {
    if (size > 0) {
        m_data.reset(new unsigned char[static_cast<size_t>(size)]);
        m_nSize = size;
    }
}

bool CIOmemory::FileOpen(const char* name, const char* /*mode*/) {
    FileClose();
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    // GetFullname leaves a leading "./" on a name, so it is taken off here before the file layer
    // looks the name up.
    if (name[0] == '.' && (name[1] == '/' || name[1] == '\\')) {
        name += 2;
    }
    lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
    if (files == nullptr) {
        return false;
    }
    lumo2d::Data data = files->getDataFromFile(name);
    if (data.isNull() || data.getSize() > INT_MAX) {
        return false;
    }
    SetBuffer(data.getBytes(), static_cast<int>(data.getSize()));
    return true;
}

int CIOmemory::FileClose() {
    const bool held = m_data != nullptr;
    m_data.reset();
    m_nSize = 0;
    m_nPos = 0;
    return held ? 0 : -1;
}

int CIOmemory::FileSeek(long offset, int whence) {
    HOLLO_CHECK(m_data);
    // Any offset this large lands outside the buffer either way; bounding it keeps the sum exact.
    constexpr long kFar = 1L << 40;
    offset = std::clamp(offset, -kFar, kFar);
    long position = m_nPos;
    if (whence == 0) {
        position = offset;
    } else if (whence == 1) {
        position += offset;
    } else if (whence == 2) {
        position = m_nSize + offset;
    }
    // Standing exactly at the end is valid. With 10 bytes, seeking to 15 fails but leaves the
    // position at 10, and seeking to -1 fails and leaves it at 0.
    if (position < 0 || position > m_nSize) {
        m_nPos = position < 0 ? 0 : m_nSize;
        return -1;
    }
    m_nPos = static_cast<int>(position);
    return 0;
}

void CIOmemory::FileRewind() {
    HOLLO_CHECK(m_data);
    m_nPos = 0;
}

bool CIOmemory::FileEOF() {
    HOLLO_CHECK(m_data);
    // True as soon as the last byte has been read, whereas feof turns true only after a read has
    // failed.
    return m_nPos >= m_nSize;
}

long CIOmemory::FileTell() {
    HOLLO_CHECK(m_data);
    return m_nPos;
}

size_t CIOmemory::FileRead(void* buffer, size_t size, size_t count) {
    HOLLO_CHECK(m_data);
    size_t bytes = 0;
    if (!Take(size, count, bytes)) {
        return 0;
    }
    if (bytes > 0) {
        // Take has already moved the position past the block, so the copy starts bytes before it.
        // FileWrite does the same.
        std::memcpy(buffer, m_data.get() + m_nPos - bytes, bytes);
    }
    return count;
}

size_t CIOmemory::FileWrite(const void* buffer, size_t size, size_t count) {
    HOLLO_CHECK(m_data);
    size_t bytes = 0;
    if (!Take(size, count, bytes)) {
        return 0;
    }
    if (bytes > 0) {
        std::memcpy(m_data.get() + m_nPos - bytes, buffer, bytes);
    }
    return count;
}

bool CIOmemory::Take(size_t size, size_t count, size_t& bytes) {
    // The product is checked for overflow first, since a wrapped value could look small enough to
    // fit. With 10 bytes and position 8, a request for 3 fails and the position stays 8.
    if (__builtin_mul_overflow(size, count, &bytes) || bytes > static_cast<size_t>(m_nSize - m_nPos)) {
        return false;
    }
    m_nPos += static_cast<int>(bytes);
    return true;
}

int CIOmemory::FileGetC() {
    HOLLO_CHECK(m_data);
    return m_nPos < m_nSize ? m_data[m_nPos++] : -1;
}

int CIOmemory::FileUngetC(int c) {
    // c is returned but not stored, so it must be the byte just read. After a read that gave -1
    // this would step back over the last real byte, which is why SkipSpace and ReadString only
    // push back a character they got. At position 0 it fails.
    return FileSeek(-1, 1) == 0 ? c : -1;
}

char* CIOmemory::FileGetS(char* buffer, int size) {
    HOLLO_CHECK(m_data);
    if (m_nPos >= m_nSize || size < 1) {
        return nullptr;
    }
    // One place is kept for the terminator. A newline is copied and ends the line; a longer line
    // continues at the next call. With size 1 the result is an empty string and nothing is
    // consumed.
    const int limit = std::min(size - 1, m_nSize - m_nPos);
    int copied = 0;
    while (copied < limit) {
        const unsigned char c = m_data[m_nPos++];
        buffer[copied++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    buffer[copied] = '\0';
    return buffer;
}

int CIOmemory::ReadInteger(int* value) {
    return ReadNumber(Number::Integer, value);
}

int CIOmemory::ReadInt(int* value) {
    return ReadNumber(Number::Decimal, value);
}

int CIOmemory::ReadFloat(float* value) {
    return ReadNumber(Number::Float, value);
}

// Collects the longest run that can form the number, the way fscanf would take it, then converts
// it. A run longer than the scratch is consumed whole and converted from its first 255 characters.
int CIOmemory::ReadNumber(Number kind, void* value) {
    if (!SkipSpace()) {
        return -1;
    }
    size_t length = 0;
    auto take = [&](auto accepts) {
        if (m_nPos < m_nSize && accepts(m_data[m_nPos])) {
            // Characters past the scratch still advance the position and length, so the rest of an
            // overlong number is not read as another number.
            if (length < kScratchSize - 1) {
                s_numberScratch[length] = static_cast<char>(m_data[m_nPos]);
            }
            ++length;
            ++m_nPos;
            return true;
        }
        return false;
    };
    auto takeAll = [&](auto accepts) {
        int taken = 0;
        while (take(accepts)) {
            ++taken;
        }
        return taken;
    };

    // A sign is consumed even when no digit follows, so "-x" answers 0 and leaves the position at
    // 'x'.
    take(isSign);
    const char* format = "%d";
    if (kind == Number::Decimal) {
        takeAll(isDigit);
    } else if (kind == Number::Integer) {
        format = "%i";
        // The prefix picks the digits as "%i" does: "0x1F" is 31 and "017" is 15. In "08" only the
        // "0" is taken, and the '8' is left for the next read.
        if (!take([](int c) { return c == '0'; })) {
            takeAll(isDigit);
        } else if (take(isHexMark)) {
            takeAll(isHexDigit);
        } else {
            takeAll(isOctalDigit);
        }
    } else {
        format = "%f";
        int digits = takeAll(isDigit);
        if (take([](int c) { return c == '.'; })) {
            digits += takeAll(isDigit);
        }
        // An exponent counts only after a digit, so "e5" is left unread and answers 0, while
        // "1.5e3" is taken whole.
        if (digits > 0 && take(isExponent)) {
            take(isSign);
            takeAll(isDigit);
        }
    }
    s_numberScratch[std::min(length, kScratchSize - 1)] = '\0';
    if (length == 0) {
        return 0;
    }
    // sscanf returns -1 for a lone sign, because its text ends early. That is turned into 0, as -1
    // is kept for the end of the data.
    return std::sscanf(s_numberScratch, format, value) == 1 ? 1 : 0;
}

int CIOmemory::SetBuffer(const void* data, int size) {
    // The old buffer is freed before the copy, so data must not point into it. With null data the
    // new bytes stay unset.
    FileClose();
    if (size <= 0) {
        return 0;
    }
    m_data.reset(new unsigned char[static_cast<size_t>(size)]);
    m_nSize = size;
    if (data != nullptr) {
        std::memcpy(m_data.get(), data, static_cast<size_t>(size));
    }
    return size;
}

int CIOmemory::LoadFile(const char* name, CPackTar* pack) {
    if (pack != nullptr) {
        // A result of 0, whether the name is absent, the member is empty or the read failed, falls
        // through to the disk.
        if (int size = LoadFromPack(pack, name); size != 0) {
            return size;
        }
    }
    if (!FileOpen(CDirectory::GetFullname(name).c_str(), "rb")) {
        return 0;
    }
    return m_nSize;
}

int CIOmemory::LoadFromPack(CPackTar* pack, const char* name) {
    const tagHeaderFile* entry = pack != nullptr ? pack->Find(name) : nullptr;
    // An empty member stays empty: a size of 0 would read the whole archive in its place.
    if (entry == nullptr || entry->size == 0) {
        return 0;
    }
    CIObasic* archive = pack->GetReader();
    // The archive reader is shared by all members, so each load has to seek to its own offset
    // first. If that fails, the old content is dropped as well.
    if (archive->FileSeek(static_cast<long>(entry->offset), 0) != 0) {
        FileClose();
        return 0;
    }
    return LoadFromReader(archive, static_cast<int>(std::min<uint32_t>(entry->size, INT_MAX)));
}

int CIOmemory::LoadFromReader(CIObasic* reader, int size, int head) {
    FileClose();
    if (reader == nullptr) {
        return 0;
    }
    if (size == 0) {
        size = reader->FileSize();
    }
    const long left = reader->FileSize() - reader->FileTell();
    // With a 100-byte reader standing at 90, size 0 becomes 100 and is then cut to the 10 bytes
    // left. A head of 4 makes a 14-byte buffer with the data from byte 4, and 10 is returned.
    size = static_cast<int>(std::clamp<long>(size, 0, std::max(left, 0L)));
    // Bounding head by what size leaves keeps the sum within an int.
    head = std::clamp(head, 0, INT_MAX - size);
    if (size + head == 0) {
        return 0;
    }
    m_data.reset(new unsigned char[static_cast<size_t>(size + head)]);
    const size_t read = size > 0 ? reader->FileRead(m_data.get() + head, 1, static_cast<size_t>(size)) : 0;
    // A short read lowers the size to the bytes that arrived, so the unset tail of the allocation
    // stays out of reach.
    m_nSize = static_cast<int>(read) + head;
    m_nPos = 0;
    if (m_nSize == 0) {
        FileClose();
    }
    return static_cast<int>(read);
}

void CIOmemory::ResetNumberScratchForTesting() {
    std::memset(s_numberScratch, 0, sizeof s_numberScratch);
}

}  // namespace Hollo3D
