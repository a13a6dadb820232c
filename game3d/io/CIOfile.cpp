/*
 * Wraps one stdio stream and forwards each call to the C library. FileOpen must succeed before
 * reading, writing or seeking, which HOLLO_CHECK asserts; FileClose, FileSize and Printf also
 * accept a closed object. The object owns the stream: reopening or destroying it closes the old
 * one. Failed opens are reported through the shared log, itself a CIOfile, whose Printf simply
 * returns false while it is closed.
 */
#include "game3d/io/CIOfile.h"

#include "game3d/core/Check.h"
#include "game3d/io/CDirectory.h"

#include <sys/stat.h>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstring>

namespace Hollo3D {

CIOfile::~CIOfile() {
    FileClose();
}

bool CIOfile::FileOpen(const char* name, const char* mode) {
    FileClose();
    if (name == nullptr || name[0] == '\0' || mode == nullptr) {
        return false;
    }
    // Any mode with an 'r', "r+" included, needs an existing regular file. A missing path has mode
    // 0 and fails the same test. Modes "w" and "a" skip it, since they may create the file.
    if (std::strchr(mode, 'r') != nullptr && !S_ISREG(CDirectory::GetFileMode(name, true))) {
        return false;
    }
    m_inf = std::fopen(name, mode);
    if (m_inf == nullptr) {
        GetLog().Printf("Error: \"%s\" file is unable to be opened!\n", name);
        return false;
    }
    return true;
}

int CIOfile::FileClose() {
    if (m_inf == nullptr) {
        return -1;
    }
    const int result = std::fclose(m_inf);
    // Clearing the pointer makes a second close, such as the destructor's, return -1 instead of
    // closing the stream twice.
    m_inf = nullptr;
    return result;
}

int CIOfile::FileSeek(long offset, int whence) {
    HOLLO_CHECK(m_inf);
    return std::fseek(m_inf, offset, whence);
}

void CIOfile::FileRewind() {
    HOLLO_CHECK(m_inf);
    std::rewind(m_inf);
}

bool CIOfile::FileEOF() {
    HOLLO_CHECK(m_inf);
    return std::feof(m_inf) != 0;
}

long CIOfile::FileTell() {
    HOLLO_CHECK(m_inf);
    return std::ftell(m_inf);
}

int CIOfile::FileFlush() {
    HOLLO_CHECK(m_inf);
    return std::fflush(m_inf);
}

size_t CIOfile::FileRead(void* buffer, size_t size, size_t count) {
    HOLLO_CHECK(m_inf);
    return std::fread(buffer, size, count, m_inf);
}

size_t CIOfile::FileWrite(const void* buffer, size_t size, size_t count) {
    HOLLO_CHECK(m_inf);
    return std::fwrite(buffer, size, count, m_inf);
}

int CIOfile::FileGetC() {
    HOLLO_CHECK(m_inf);
    return std::fgetc(m_inf);
}

int CIOfile::FileUngetC(int c) {
    HOLLO_CHECK(m_inf);
    return std::ungetc(c, m_inf);
}

char* CIOfile::FileGetS(char* buffer, int size) {
    HOLLO_CHECK(m_inf);
    return size < 1 ? nullptr : std::fgets(buffer, size, m_inf);
}

int CIOfile::ReadInteger(int* value) {
    HOLLO_CHECK(m_inf);
    return std::fscanf(m_inf, "%i", value);
}

int CIOfile::ReadInt(int* value) {
    HOLLO_CHECK(m_inf);
    return std::fscanf(m_inf, "%d", value);
}

int CIOfile::ReadFloat(float* value) {
    HOLLO_CHECK(m_inf);
    return std::fscanf(m_inf, "%f", value);
}

int CIOfile::FileSize() {
    if (m_inf == nullptr) {
        return 0;
    }
    // The size is found by seeking to the end, so the position is saved and put back. The seeks
    // also clear the end-of-file flag and drop a pushed-back byte. A failed ftell gives -1, which
    // is clamped to 0.
    const long position = std::ftell(m_inf);
    std::fseek(m_inf, 0, SEEK_END);
    const long size = std::ftell(m_inf);
    std::fseek(m_inf, position, SEEK_SET);
    return static_cast<int>(std::clamp<long>(size, 0, INT_MAX));
}

bool CIOfile::Printf(const char* format, ...) {
    if (m_inf == nullptr) {
        return false;
    }
    char message[260];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    if (length > 0) {
        // vsnprintf returns the length the whole text would have had. For 300 characters the
        // buffer holds 259 and a terminator, so the count is cut to 259; using 300 would read past
        // the array.
        FileWrite(message, 1, std::min<size_t>(static_cast<size_t>(length), sizeof message - 1));
    }
    return true;
}

CIOfile& CIOfile::GetLog() {
    // Built on the first call, so the log can be used from other static initialisers.
    static CIOfile log;
    return log;
}

void CIOfile::ResetLogForTesting() {
    GetLog().FileClose();
}

}  // namespace Hollo3D
