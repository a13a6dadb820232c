#pragma once
// A bitmap image: pixels in cairo's ARGB32 layout (one native-endian 32-bit word per pixel,
// alpha in the top byte, colours premultiplied by alpha, rows of width * 4 bytes with no gap),
// the scale of pixels per point, and the orientation in which they are to be shown.
//
// Copies are cheap: they share the pixels. Writing through mutablePixels() first gives this
// image its own pixels when another image still shares them, so no copy ever sees another's
// drawing. One Image object is not to be written from two threads at once.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/ImageOrientation.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

class Image {
public:
    enum class PixelFormat { RGBA, BGRA };  // byte order in memory
    // How the colour bytes relate to the fourth byte; Ignored: it is padding, every pixel opaque.
    enum class AlphaMode { Straight, Premultiplied, Ignored };

    // An empty image (0 x 0).
    Image() = default;
    // A transparent image of the given pixel size. Negative sizes count as 0.
    Image(int width, int height, double scale = 1.0);

    // Converts a caller's buffer of 4-byte pixels into an image; bytesPerRow may exceed width * 4.
    static Image fromPixels(int width, int height, const uint8_t* bytes, size_t bytesPerRow, PixelFormat format,
                            AlphaMode alpha, double scale = 1.0);

    bool isEmpty() const { return m_width == 0 || m_height == 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t bytesPerRow() const { return size_t(m_width) * 4; }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    ImageOrientation orientation() const { return m_orientation; }
    void setOrientation(ImageOrientation orientation) { m_orientation = orientation; }
    // The size in points as shown: pixels over the scale, width and height swapped when the
    // orientation turns the image a quarter.
    Size size() const;

    const uint32_t* pixels() const { return m_pixels.get(); }
    uint32_t* mutablePixels();
    uint32_t pixel(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

    // An image whose pixels are left for the caller to fill in completely (decoders).
    static Image uninitialized(int width, int height);

private:
    int m_width = 0;
    int m_height = 0;
    double m_scale = 1.0;
    ImageOrientation m_orientation = ImageOrientation::Up;
    std::shared_ptr<uint32_t[]> m_pixels;
};

// Packs one straight-alpha colour into a premultiplied ARGB32 word, rounding as cairo does.
uint32_t premultipliedPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

}  // namespace plat
