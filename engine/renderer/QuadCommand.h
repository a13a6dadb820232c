#pragma once
// Textured quads of one material, copied by the renderer into its batch and moved to world
// coordinates there. Consecutive commands of one non-zero material id share a draw call; a program
// state with uniform values of its own gives id 0, which never merges.

#include "engine/base/Mat4.h"
#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/RenderCommand.h"

namespace lumo2d {

class GLProgramState;

class QuadCommand : public RenderCommand {
public:
    QuadCommand();

    // The quads must stay valid until the frame is rendered.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              const V3F_C4B_T2F_Quad* quads, int64_t quadCount, const Mat4& mv);
    void useMaterial() const;

    uint32_t getMaterialID() const { return m_materialID; }
    GLuint getTextureID() const { return m_textureID; }
    const V3F_C4B_T2F_Quad* getQuads() const { return m_quads; }
    int64_t getQuadCount() const { return m_quadsCount; }
    GLProgramState* getGLProgramState() const { return m_glProgramState; }
    const BlendFunc& getBlendType() const { return m_blendType; }
    const Mat4& getModelView() const { return m_mv; }

private:
    void generateMaterial();

    uint32_t m_materialID = 0;
    GLuint m_textureID = 0;
    GLProgramState* m_glProgramState = nullptr;  // not retained
    BlendFunc m_blendType = BlendFunc::DISABLE;
    const V3F_C4B_T2F_Quad* m_quads = nullptr;  // the owner's
    int64_t m_quadsCount = 0;
    Mat4 m_mv;
};

}  // namespace lumo2d
