#pragma once
// A whole texture atlas drawn in one call with one program, texture and blend.

#include "engine/base/Mat4.h"
#include "engine/renderer/RenderCommand.h"

namespace lumo2d {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand() { m_type = Type::BATCH_COMMAND; }

    void init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform);
    void execute();

private:
    GLuint m_textureID = 0;
    GLProgram* m_shader = nullptr;  // not retained
    BlendFunc m_blendType = BlendFunc::DISABLE;
    TextureAtlas* m_textureAtlas = nullptr;  // not retained
    Mat4 m_mv;
};

}  // namespace lumo2d
