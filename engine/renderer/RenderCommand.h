#pragma once
// The base of the records nodes hand to the renderer during their draw step. The renderer files a
// command by the sign of its global z-order and dispatches on its type code; it holds the pointer
// only until the end of the frame's render.

#include "engine/renderer/BlendFunc.h"

#include <cstdint>

namespace lumo2d {

class RenderCommand {
public:
    enum class Type : int32_t {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
    };

    RenderCommand() = default;
    virtual ~RenderCommand() = default;

    Type getType() const { return m_type; }
    float getGlobalOrder() const { return m_globalOrder; }

protected:
    Type m_type = Type::UNKNOWN_COMMAND;
    float m_globalOrder = 0.0f;
};

// The material id of a program, texture and blend: XXH32 (seed 0) of the four as 16 little-endian
// bytes. Equal materials batch together.
uint32_t hashMaterialID(GLuint program, GLuint textureID, const BlendFunc& blend);

}  // namespace lumo2d
