#pragma once
// A reader and writer over a stdio stream. Opening a file for reading refuses a missing path or
// anything that is not a regular file. The engine's log is one of these, never opened here, so
// what is written to it is dropped.

#include "game3d/io/CIObasic.h"

#include <cstdio>

namespace Hollo3D {

class CIOfile : public CIObasic {
public:
    CIOfile() = default;
    ~CIOfile() override;
    CIOfile(const CIOfile&) = delete;
    CIOfile& operator=(const CIOfile&) = delete;

    bool FileOpen(const char* name, const char* mode) override;
    int FileClose() override;
    int FileSeek(long offset, int whence) override;
    void FileRewind() override;
    bool FileEOF() override;
    long FileTell() override;
    int FileFlush() override;
    size_t FileRead(void* buffer, size_t size, size_t count) override;
    size_t FileWrite(const void* buffer, size_t size, size_t count) override;
    int FileGetC() override;
    int FileUngetC(int c) override;
    char* FileGetS(char* buffer, int size) override;
    int ReadInteger(int* value) override;
    int ReadInt(int* value) override;
    int ReadFloat(float* value) override;
    int FileSize() override;
    bool IsOpen() override { return m_inf != nullptr; }

    // Writes the formatted message, cut to 259 characters; false when no stream is open.
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The engine's log file.
    static CIOfile& GetLog();
    static void ResetLogForTesting();

private:
    FILE* m_inf = nullptr;
};

}  // namespace Hollo3D
