/*
 * Builds picture commands from JPEG bytes and reads them back from received ones. A built picture
 * takes its size from the JPEG itself, a received one from the words of its block.
 */
#include "app/sending/ZKPicoImage.h"

#include "platform/core/Assert.h"
#include "platform/graphics/JpegCodec.h"

// Delegates to the private constructor for tag and block length. The size is read from the member,
// because the parameter has been moved from by then.
ZKPicoImage::ZKPicoImage(plat::Data compressedData) : ZKPicoImage() {
    m_imageData = std::move(compressedData);
    getWidthAndHeight(m_imageData, m_width, m_height);
}

ZKPicoImage ZKPicoImage::fromData(std::span<const uint8_t> bytes) {
    ZKPicoImage image;
    if (image.readHeader(bytes)) {
        image.m_format = static_cast<uint16_t>(word(bytes, 0));
        image.m_width = word(bytes, 1);
        image.m_height = word(bytes, 2);
        // The picture is everything after the header; the byte count in word 3 is not consulted.
        // An incomplete header skips all this and leaves the picture empty.
        image.m_imageData.assign(bytes.begin() + kHeaderLength, bytes.end());
    }
    return image;
}

void ZKPicoImage::getWidthAndHeight(const plat::Data& jpeg, uint32_t& width, uint32_t& height) {
    // Zeroed first, so the early return for unreadable bytes leaves 0 x 0 and no old values.
    width = 0;
    height = 0;
    const auto size = plat::jpegPixelSize(jpeg);
    if (!size) {
        return;
    }
    // Pictures come from our own encoder: a size that is not positive is our fault.
    ZK_ASSERT(size->width > 0,
              "width get from CGImageSourceCopyPropertiesAtIndex(kCGImagePropertyPixelWidth) should be greater than 0");
    ZK_ASSERT(
        size->height > 0,
        "height get from CGImageSourceCopyPropertiesAtIndex(kCGImagePropertyPixelHeight) should be greater than 0");
    width = static_cast<uint32_t>(size->width);
    height = static_cast<uint32_t>(size->height);
}

std::optional<ZKPicoCommand::CDBBlock> ZKPicoImage::builtCDB() const {
    // A 640 x 480 JPEG of 1000 bytes gives the words 1, 640, 480, 1000.
    return block(kFormatJPEG, m_width, m_height, static_cast<uint32_t>(m_imageData.size()));
}

std::string ZKPicoImage::fieldsDescription() const {
    return ", width: " + std::to_string(m_width) + ", height: " + std::to_string(m_height) +
           ", imageData: " + std::to_string(m_imageData.size()) + " bytes";
}
