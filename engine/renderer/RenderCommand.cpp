/*
 * Hashes a draw's program, texture and blend into one id for batching, serialising the values by
 * shifts so that the machine's byte order does not matter.
 */
#include "engine/renderer/RenderCommand.h"

#include <xxhash.h>

namespace lumo2d {

uint32_t hashMaterialID(GLuint program, GLuint textureID, const BlendFunc& blend) {
    const int32_t values[4] = {static_cast<int32_t>(program), static_cast<int32_t>(textureID),
                               static_cast<int32_t>(blend.src), static_cast<int32_t>(blend.dst)};
    uint8_t bytes[sizeof(values)];
    for (size_t i = 0; i < 4; ++i) {
        auto value = static_cast<uint32_t>(values[i]);
        for (size_t b = 0; b < 4; ++b) {
            // A value of 258 becomes the bytes 2, 1, 0, 0.
            bytes[i * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
    return XXH32(bytes, sizeof(bytes), 0);
}

}  // namespace lumo2d
