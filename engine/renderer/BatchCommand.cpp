/*
 * Records one atlas draw in init and issues it in execute. The program and atlas are held by
 * pointer, so both must outlive execute.
 */
#include "engine/renderer/BatchCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace lumo2d {

void BatchCommand::init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform) {
    m_globalOrder = globalOrder;
    m_textureID = textureAtlas->getTexture()->getName();
    m_blendType = blendType;
    m_shader = shader;
    m_textureAtlas = textureAtlas;
    m_mv = modelViewTransform;
}

void BatchCommand::execute() {
    // The program has to be current first, because glUniform calls act on the program in use.
    m_shader->use();
    m_shader->setUniformsForBuiltins(m_mv);
    GL::bindTexture2D(m_textureID);
    GL::blendFunc(m_blendType.src, m_blendType.dst);
    m_textureAtlas->drawQuads();
}

}  // namespace lumo2d
