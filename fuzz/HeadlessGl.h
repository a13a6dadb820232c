#pragma once
// A headless Mesa context for the fuzz targets whose readers upload textures: made once, current
// on the calling thread (nothing is drawn, so it needs no framebuffer), kept to the end of the
// process.

#include "platform/gl/EglContext.h"

namespace fuzzgl {

// Makes the context on the first call; ends the program when no context can be had.
plat::gl::EglContext& makeCurrent();

}  // namespace fuzzgl
