/*
 * Steps through a JPEG's marker segments to its EXIF data, then looks up tags in the TIFF
 * directories held there. exifBlock hands out a TiffReader only after readHeader has settled the
 * byte order, on which every later number depends. The reader points into the caller's bytes, so
 * those must stay alive while it is used. Absent or malformed data ends as 0 or nothing.
 */
#include "platform/graphics/ExifOrientation.h"

#include <cstring>

namespace plat {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kExifPointerTag = 0x8769;
constexpr uint16_t kDateTimeOriginalTag = 0x9003;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

// A TIFF block in either byte order; every read is checked against its end.
class TiffReader {
public:
    TiffReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool readHeader() {
        if (m_size < 8) {
            return false;
        }
        if (std::memcmp(m_bytes, "II", 2) == 0) {
            m_bigEndian = false;
        } else if (std::memcmp(m_bytes, "MM", 2) == 0) {
            m_bigEndian = true;
        } else {
            return false;
        }
        // The byte order must be set before this read: 42 is stored as 2A 00 after II and as 00 2A
        // after MM.
        return u16(2) == 42;
    }

    int orientation() const {
        auto entry = find(u32(4), kOrientationTag);
        if (!entry || u16(*entry + 2) != kTypeShort || u32(*entry + 4) != 1) {
            return 0;
        }
        // A single SHORT fills the first two bytes of the entry's four-byte value field in either
        // byte order, so 16 bits are read here, not 32.
        int value = u16(*entry + 8);
        return value >= 1 && value <= 8 ? value : 0;
    }

    std::optional<std::string> dateTimeOriginal() const {
        auto pointer = find(u32(4), kExifPointerTag);
        if (!pointer || u16(*pointer + 2) != kTypeLong || u32(*pointer + 4) != 1) {
            return std::nullopt;
        }
        auto entry = find(u32(*pointer + 8), kDateTimeOriginalTag);
        if (!entry || u16(*entry + 2) != kTypeAscii) {
            return std::nullopt;
        }
        size_t count = u32(*entry + 4);
        // Up to four bytes sit in the entry itself, longer values at an offset from the block's
        // start. Comparing that start with the size first keeps the subtraction below from
        // wrapping.
        size_t at = count <= 4 ? *entry + 8 : u32(*entry + 8);
        if (count < 19 || at > m_size || m_size - at < count) {
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(m_bytes + at), 19);
    }

private:
    // The offset of the entry with `tag` in the directory at `ifd`, checked to lie in the block.
    std::optional<size_t> find(size_t ifd, uint16_t tag) const {
        if (ifd > m_size || m_size - ifd < 2) {
            return std::nullopt;
        }
        size_t count = u16(ifd);
        size_t entries = ifd + 2;
        // Dividing avoids an overflowing product and proves that whole 12-byte entries fit, so
        // callers may read up to offset 11 of a found entry. With 40 bytes and a directory at 8,
        // 30 bytes remain: two entries pass, three are refused.
        if ((m_size - entries) / 12 < count) {
            return std::nullopt;
        }
        for (size_t i = 0; i < count; ++i) {
            if (u16(entries + i * 12) == tag) {
                return entries + i * 12;
            }
        }
        return std::nullopt;
    }

    uint16_t u16(size_t at) const {
        const uint8_t* p = m_bytes + at;
        return m_bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
    }
    uint32_t u32(size_t at) const {
        const uint8_t* p = m_bytes + at;
        // Widening before the shift keeps a high top byte out of the sign bit of int.
        return m_bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                           : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    const uint8_t* m_bytes;
    size_t m_size;
    bool m_bigEndian = false;
};

// The TIFF block of the file's EXIF segment, or nothing.
std::optional<TiffReader> exifBlock(const uint8_t* jpeg, size_t size) {
    if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        return std::nullopt;
    }
    size_t at = 2;
    while (at + 4 <= size) {
        if (jpeg[at] != 0xFF) {
            return std::nullopt;
        }
        uint8_t marker = jpeg[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {  // image data or end: no EXIF before it
            return std::nullopt;
        }
        size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        // The length counts its own two bytes, so less than 2 is malformed. The loop condition
        // keeps the subtraction from wrapping.
        if (length < 2 || length > size - at - 2) {
            return std::nullopt;
        }
        const uint8_t* body = jpeg + at + 4;
        size_t bodySize = length - 2;
        if (marker == 0xE1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
            TiffReader tiff(body + 6, bodySize - 6);
            return tiff.readHeader() ? std::optional<TiffReader>(tiff) : std::nullopt;
        }
        // Skips the two marker bytes and the segment: from 2 with length 16 to 20.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

int readExifOrientation(const uint8_t* jpeg, size_t size) {
    auto tiff = exifBlock(jpeg, size);
    return tiff ? tiff->orientation() : 0;
}

std::optional<std::string> readExifDateTimeOriginal(const uint8_t* jpeg, size_t size) {
    auto tiff = exifBlock(jpeg, size);
    return tiff ? tiff->dateTimeOriginal() : std::nullopt;
}

}  // namespace plat
