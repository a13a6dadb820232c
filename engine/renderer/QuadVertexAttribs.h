#pragma once
// How textured quads reach GL: attributes 0, 1 and 2 (position, normalised colour, texture
// coordinates) of 24-byte vertices, and six indices per quad: 4i, 4i+1, 4i+2, 4i+3, 4i+2, 4i+1
// (top-left, bottom-left, top-right; bottom-right, top-right, bottom-left).

#include "platform/gl/GLFunctions.h"

#include <cstdint>

namespace lumo2d {

// For the bound GL_ARRAY_BUFFER.
void setQuadVertexAttribPointers();
void fillQuadIndices(GLushort* indices, int64_t quads);

}  // namespace lumo2d
