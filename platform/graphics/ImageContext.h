#pragma once
// Image contexts: a stack of drawing contexts per thread. begin opens a context over a new image,
// pushContext makes any context the current one for a while, and the top of the calling thread's
// stack is what currentContext gives.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

namespace plat {

// A new image of size times scale pixels (rounded up), transparent, or black when opaque; a scale
// of 0 or less means the screen's.
void beginImageContextWithOptions(const Size& size, bool opaque, double scale);
// The calling thread's current context, or null.
GraphicsContext* currentContext();
// What the current image context holds now, as an image of its own; empty without one.
Image imageFromCurrentImageContext();
// Closes the current image context; does nothing when the top is not one.
void endImageContext();
// Closes the current image context and gives its image, without copying the pixels; empty
// (and nothing closed) when the top is not one.
Image takeImageEndingImageContext();

// Makes `context` current until popContext (for drawing hooks that draw into the current one).
void pushContext(GraphicsContext& context);
void popContext();

}  // namespace plat
