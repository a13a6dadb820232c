#pragma once
// The emitter that draws: every live particle becomes one square textured quad centred on it,
// turned by its rotation and tinted with its colour. The quads are written during the update and
// submitted with one quad command a frame; a system without a texture draws nothing. The GL
// vertex buffer mirrors the quads (one upload an update). Indices are 16 bits wide, so a system
// holds at most 16,384 particles: larger totals are cut to that.

#include "engine/2d/ParticleSystem.h"
#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/QuadCommand.h"

#include <string>

namespace lumo2d {

class ParticleSystemQuad : public ParticleSystem {
public:
    static constexpr int MAX_PARTICLES = 16384;

    // Autoreleased, or null when the description makes no emitter.
    static ParticleSystemQuad* create(const std::string& filename);

    ~ParticleSystemQuad() override;

    std::string getDescription() const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void updateQuadWithParticle(Particle* particle, const Vec2& newPosition) override;
    void postStep() override;
    void setBatchNode(ParticleBatchNode*) override {}
    void setTotalParticles(int totalParticles) override;
    // The whole texture; null leaves the system without one.
    void setTexture(Texture2D* texture) override;
    bool initWithTotalParticles(int numberOfParticles) override;

    // `rect` in points.
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    void updateTexCoords();

protected:
    ParticleSystemQuad() = default;

    void initTexCoordsWithRect(const Rect& rect);
    // Fresh zero-filled quad and index arrays of the total; false (both freed) when they cannot be had.
    bool allocMemory();
    void initIndices();
    void setupVBOandVAO();
    void setupVBO();
    void deleteBuffers();

    V3F_C4B_T2F_Quad* m_quads = nullptr;  // owned
    GLushort* m_indices = nullptr;        // owned
    GLuint m_VAOname = 0;
    GLuint m_buffersVBO[2] = {0, 0};  // vertices, indices
    QuadCommand m_quadCommand;
};

}  // namespace lumo2d
