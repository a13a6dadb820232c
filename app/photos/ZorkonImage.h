#pragma once
// Image helpers of the casting screens: the shape of an image, an aspect-filled copy at a target
// size, and an upright redraw of a turned or mirrored image. The two redraws draw on the global
// queue of background priority while the caller waits, so any thread may call them.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace Zorkon {

// By the size in points; a square image is neither.
bool isPortrait(const plat::Image& image);
bool isLandscape(const plat::Image& image);

// The image scaled to fill `size` points at `scale` (0: the screen's), proportions kept and the
// overflow cut off equally on both sides. An image of exactly the target's proportions comes back
// as it is, sharing its pixels.
plat::Image aspectFillImageFrom(const plat::Image& image, const plat::Size& size, double scale);

// The image as shown, redrawn upright at scale 1 with the same size in points; an upright image
// comes back as it is.
plat::Image imageByResample(const plat::Image& image);

}  // namespace Zorkon
