/*
 * Copies a captured frame row by row into an image, leaving out padding at the row ends.
 */
#include "app/media/RXCaptureVideoDataOutput.h"

#include <bit>
#include <cstring>

namespace RXExtension {

plat::Image imageFromSampleBuffer(const plat::media::SampleBuffer& sampleBuffer) {
    const size_t rowBytes = size_t(sampleBuffer.width) * 4;
    // These tests keep the copy inside the buffer; a frame that fails gives an empty image. A
    // frame 100 wide and 10 high with 416 bytes per row passes with 4160 bytes or more.
    if (sampleBuffer.width <= 0 || sampleBuffer.height <= 0 || size_t(sampleBuffer.bytesPerRow) < rowBytes ||
        sampleBuffer.bgra.size() < size_t(sampleBuffer.bytesPerRow) * size_t(sampleBuffer.height)) {
        return {};
    }
    if constexpr (std::endian::native != std::endian::little) {
        return plat::Image::fromPixels(sampleBuffer.width, sampleBuffer.height, sampleBuffer.bgra.data(),
                                       size_t(sampleBuffer.bytesPerRow), plat::Image::PixelFormat::BGRA,
                                       plat::Image::AlphaMode::Premultiplied);
    }
    // Premultiplied BGRA bytes are the image's own 32-bit pixels on a little-endian machine.
    plat::Image image = plat::Image::uninitialized(sampleBuffer.width, sampleBuffer.height);
    auto* out = reinterpret_cast<uint8_t*>(image.mutablePixels());
    // Rows are copied singly because the source's may be longer than the image's. Together they
    // fill the whole uninitialized image.
    for (int y = 0; y < sampleBuffer.height; ++y) {
        std::memcpy(out + size_t(y) * rowBytes, sampleBuffer.bgra.data() + size_t(y) * size_t(sampleBuffer.bytesPerRow),
                    rowBytes);
    }
    return image;
}

}  // namespace RXExtension
