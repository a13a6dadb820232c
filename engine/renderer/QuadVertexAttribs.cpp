/*
 * Describes the batched quad vertex layout to GL and generates the matching triangle indices, two
 * triangles per quad that share an edge.
 */
#include "engine/renderer/QuadVertexAttribs.h"

#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/GLProgram.h"

#include <cstddef>

namespace lumo2d {

namespace {
// With a buffer bound, GL reads the pointer argument as a byte offset into it.
const void* offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}
}  // namespace

void setQuadVertexAttribPointers() {
    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kStride,
                             offset(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE scales each colour byte from 0..255 to 0..1.
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                             offset(offsetof(V3F_C4B_T2F, colors)));
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                             offset(offsetof(V3F_C4B_T2F, texCoords)));
}

void fillQuadIndices(GLushort* indices, int64_t quads) {
    for (int64_t i = 0; i < quads; ++i) {
        // Indices are 16 bits wide, so 16384 quads are the limit: the last one starts at 65532 and
        // ends at 65535.
        const auto first = static_cast<GLushort>(i * 4);
        GLushort* quad = &indices[i * 6];
        quad[0] = first;
        quad[1] = static_cast<GLushort>(first + 1);
        quad[2] = static_cast<GLushort>(first + 2);
        quad[3] = static_cast<GLushort>(first + 3);
        quad[4] = static_cast<GLushort>(first + 2);
        quad[5] = static_cast<GLushort>(first + 1);
    }
}

}  // namespace lumo2d
