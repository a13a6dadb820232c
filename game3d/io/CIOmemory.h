#pragma once
// A reader over a byte buffer that holds a whole file: every engine resource is loaded into one
// (from a pack when it holds the name, else through the 2D engine's file layer) and parsed from
// memory. Reads and writes are all or nothing; positions outside the buffer clamp and fail.
// Reading from a closed reader is a programming error.

#include "game3d/io/CIObasic.h"

#include <memory>

namespace Hollo3D {

class CPackTar;

class CIOmemory : public CIObasic {
public:
    // A non-zero size allocates an uninitialised buffer of that size.
    explicit CIOmemory(int size = 0);
    ~CIOmemory() override = default;
    CIOmemory(const CIOmemory&) = delete;
    CIOmemory& operator=(const CIOmemory&) = delete;

    // Reads the whole file through the 2D engine's file layer; the mode is ignored.
    bool FileOpen(const char* name, const char* mode) override;
    int FileClose() override;
    int FileSeek(long offset, int whence) override;
    void FileRewind() override;
    bool FileEOF() override;
    long FileTell() override;
    int FileFlush() override { return 0; }
    size_t FileRead(void* buffer, size_t size, size_t count) override;
    size_t FileWrite(const void* buffer, size_t size, size_t count) override;  // never grows the buffer
    int FileGetC() override;
    int FileUngetC(int c) override;  // steps back; the byte is not written
    char* FileGetS(char* buffer, int size) override;
    int ReadInteger(int* value) override;
    int ReadInt(int* value) override;
    int ReadFloat(float* value) override;
    int FileSize() override { return m_nSize; }
    bool IsOpen() override { return m_data != nullptr; }
    // The whole buffer (FileSize bytes), null when closed.
    const unsigned char* GetBuffer() const { return m_data.get(); }

    // Replaces the buffer with size bytes, copied from data when given. Returns the size.
    int SetBuffer(const void* data, int size);
    // The whole file into the buffer: from the pack when it holds the name, else from disk under
    // the engine's current directory. The buffer size, or 0.
    int LoadFile(const char* name, CPackTar* pack = nullptr);
    // The pack's member of that name; 0 when the pack does not hold it.
    int LoadFromPack(CPackTar* pack, const char* name);
    // size bytes of reader from where it stands (0: its whole size) after head unset bytes; a size
    // reaching past its end reads what is there. Returns the bytes read.
    int LoadFromReader(CIObasic* reader, int size, int head = 0);

    // Numbers are collected into one engine-wide 256-byte scratch before conversion.
    static void ResetNumberScratchForTesting();

private:
    enum class Number { Decimal, Integer, Float };
    int ReadNumber(Number kind, void* value);
    // Advances over size x count bytes when that many are left; false, not moving, otherwise.
    bool Take(size_t size, size_t count, size_t& bytes);

    std::unique_ptr<unsigned char[]> m_data;  // null when closed
    int m_nSize = 0;
    int m_nPos = 0;  // 0..m_nSize
};

}  // namespace Hollo3D
