#pragma once
// Operations on CPU pixel buffers: fill, premultiply, copy a rectangle between buffers and turn
// rows upside down. Rows run from top to bottom, each directly after the previous.

#include <cstdint>

class TextureDescription;

namespace Hollo3D {

// Sets every byte of the description's pixels to value.
void FillImage(TextureDescription& description, uint8_t value);
// RGBA only: every colour channel of a pixel whose alpha is below 255 becomes alpha x c / 255,
// cut to an integer. Returns the number of pixels changed.
int PremultiplyAlpha(TextureDescription& description);
// Copies the source rectangle [x0, x1) x [y0, y1), clipped to the source, to the destination with
// its top-left at (dx, dy), clipped to the destination. A negative destination position skips
// source columns or rows; a negative source start moves the destination instead.
void BlitImage(uint8_t* destination, int destinationWidth, int destinationHeight, int dx, int dy, const uint8_t* source,
               int sourceWidth, int sourceHeight, int x0, int y0, int x1, int y1, int bytesPerPixel);
// Exchanges row i with row height - 1 - i for every i below height / 2.
void FlipImageRows(uint8_t* pixels, int width, int height, int bytesPerPixel);

}  // namespace Hollo3D
