/*
 * Turns encoded bytes from a file or from memory into a filled image. Both file readers record the
 * path, load the whole file and pass it to initWithImageData, which removes one CCZ or gzip layer
 * if present. decodeWithFormat then picks a decoder by signature bytes. Inflated bytes are freed
 * as soon as decoding ends, so a decoder has to copy whatever the image keeps.
 */
#include "engine/base/ZipUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/ETC1Decoder.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TGALoader.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace lumo2d {

bool Image::copyData(const unsigned char* data, int64_t length) {
    // malloc(0) may return null, which would look like a failed allocation, so an empty buffer
    // still gets one byte.
    auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length > 0 ? length : 1)));
    if (copy == nullptr) {
        return false;
    }
    if (length > 0) {
        std::memcpy(copy, data, static_cast<size_t>(length));
    }
    setData(copy, length);
    return true;
}

bool Image::initWithImageFile(const std::string& path) {
    m_filePath = FileUtils::getInstance()->fullPathForFilename(path);
    Data data = FileUtils::getInstance()->getDataFromFile(m_filePath);
    return !data.isNull() && initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath) {
    m_filePath = fullPath;
    std::ifstream file(fullPath, std::ios::binary);
    if (!file) {
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !bytes.empty() && initWithImageData(bytes.data(), static_cast<int64_t>(bytes.size()));
}

bool Image::initWithImageData(const unsigned char* data, int64_t dataLen) {
    if (data == nullptr || dataLen < 1) {
        return false;
    }
    unsigned char* inflated = nullptr;
    int64_t inflatedLen = 0;
    if (ZipUtils::isCCZBuffer(data, dataLen)) {
        inflatedLen = ZipUtils::inflateCCZBuffer(data, dataLen, &inflated);
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        inflatedLen = ZipUtils::inflateMemory(data, dataLen, &inflated);
    }
    bool ok = false;
    // Wrapped data that yields no buffer fails here; the branch below runs only for data with no
    // wrapper, so packed bytes are not mistaken for a TGA.
    if (inflated != nullptr) {
        ok = inflatedLen > 0 && decodeWithFormat(inflated, inflatedLen);
        std::free(inflated);
    } else if (!ZipUtils::isCCZBuffer(data, dataLen) && !ZipUtils::isGZipBuffer(data, dataLen)) {
        ok = decodeWithFormat(data, dataLen);
    }
    return ok;
}

bool Image::decodeWithFormat(const unsigned char* data, int64_t dataLen) {
    // Stays set even when decoding fails. For TGA it is UNKNOWN until initWithTGAData accepts the
    // record.
    m_fileType = detectFormat(data, dataLen);
    switch (m_fileType) {
        case Format::PNG:
            return initWithPngData(data, dataLen);
        case Format::JPG:
            return initWithJpgData(data, dataLen);
        case Format::TIFF:
            return initWithTiffData(data, dataLen);
        case Format::WEBP:
            return initWithWebpData(data, dataLen);
        case Format::PVR:
            return initWithPVRData(data, dataLen);
        case Format::ETC:
            return initWithETCData(data, dataLen);
        case Format::S3TC:
            return initWithS3TCData(data, dataLen);
        case Format::ATITC:
            return initWithATITCData(data, dataLen);
        default: {
            TGAImage* tga = loadTGABuffer(data, dataLen);
            bool ok = false;
            // The pixel buffer is settled in either branch: initWithTGAData takes or frees it, and
            // a bad status frees it here. That leaves only the record itself to free afterwards.
            if (tga != nullptr && tga->status == TGA_OK) {
                ok = initWithTGAData(tga);
            } else if (tga != nullptr) {
                std::free(tga->imageData);
            }
            std::free(tga);
            return ok;
        }
    }
}

bool Image::isTiff(const unsigned char* data, int64_t dataLen) {
    // The first two letters give the byte order and 42 follows in that order. The signatures
    // contain zero bytes, so they need memcmp rather than a string comparison.
    return dataLen >= 5 && (std::memcmp(data, "II\x2A\x00", 4) == 0 || std::memcmp(data, "MM\x00\x2A", 4) == 0);
}

bool Image::isWebp(const unsigned char* data, int64_t dataLen) {
    // Bytes 4 to 7 hold the RIFF size, which differs from file to file and is skipped.
    return dataLen >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

Image::Format Image::detectFormat(const unsigned char* data, int64_t dataLen) {
    if (dataLen >= 9 && std::memcmp(data, "\x89PNG\r\n\x1A\n", 8) == 0) {
        return Format::PNG;
    }
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8) {
        return Format::JPG;
    }
    if (isTiff(data, dataLen)) {
        return Format::TIFF;
    }
    if (isWebp(data, dataLen)) {
        return Format::WEBP;
    }
    // Version 2 carries its tag at offset 44, version 3 at the very start.
    if (dataLen >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0)) {
        return Format::PVR;
    }
    if (dataLen >= kPKMHeaderSize && isValidPKMHeader(data)) {
        return Format::ETC;
    }
    if (dataLen >= 3 && std::memcmp(data, "DDS", 3) == 0) {
        return Format::S3TC;
    }
    // The KTX identifier starts with a non-letter byte, so the comparison begins at the second
    // one.
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) {
        return Format::ATITC;
    }
    // TGA has no signature at its start, so it can only be tried once the others have been ruled
    // out.
    return Format::UNKNOWN;
}

}  // namespace lumo2d
