#pragma once
// An indexed mesh drawn with its own cull and depth state. Consecutive mesh commands of one
// material share their set-up: the renderer runs the first one's pre-batch step, every command's
// draw, and the post-batch step once at the end. The buffers belong to the caller.

#include "engine/base/Mat4.h"
#include "engine/base/Vec4.h"
#include "engine/renderer/RenderCommand.h"

namespace lumo2d {

class GLProgramState;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;
    MeshCommand(const MeshCommand&) = delete;
    MeshCommand& operator=(const MeshCommand&) = delete;

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, int64_t indexCount,
              const Mat4& mv);

    void setCullFaceEnabled(bool enable) { m_cullFaceEnabled = enable; }
    void setCullFace(GLenum cullFace) { m_cullFace = cullFace; }
    void setDepthTestEnabled(bool enable) { m_depthTestEnabled = enable; }
    bool isDepthTestEnabled() const { return m_depthTestEnabled; }
    void setDepthWriteEnabled(bool enable) { m_depthWriteEnabled = enable; }
    void setDisplayColor(const Vec4& color) { m_displayColor = color; }
    // Not owned; `size` counts Vec4 entries.
    void setMatrixPalette(const Vec4* matrixPalette) { m_matrixPalette = matrixPalette; }
    void setMatrixPaletteSize(int size) { m_matrixPaletteSize = size; }

    uint32_t getMaterialID() const { return m_materialID; }

    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();

private:
    void buildVAO();
    void releaseVAO();

    GLuint m_textureID = 0;
    GLProgramState* m_glProgramState = nullptr;  // not retained
    BlendFunc m_blendType = BlendFunc::DISABLE;
    Vec4 m_displayColor{1.0f, 1.0f, 1.0f, 1.0f};
    const Vec4* m_matrixPalette = nullptr;
    int m_matrixPaletteSize = 0;
    uint32_t m_materialID = 0;
    GLuint m_vao = 0;
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    GLenum m_primitive = GL_TRIANGLES;
    GLenum m_indexFormat = GL_UNSIGNED_SHORT;
    int64_t m_indexCount = 0;
    bool m_cullFaceEnabled = false;
    GLenum m_cullFace = GL_BACK;
    bool m_depthTestEnabled = false;
    bool m_depthWriteEnabled = false;
    Mat4 m_mv;
};

}  // namespace lumo2d
