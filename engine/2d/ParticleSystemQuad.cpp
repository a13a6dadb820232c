/*
 * Turns an emitter's live particles into textured quads and queues them for drawing.
 * Initialisation sizes a quad array and an index array to the pool, fills the indices, then
 * creates the GL buffers from both. On each update the particles arrive one by one in
 * updateQuadWithParticle, which writes colours and corners into slot m_particleIdx; postStep
 * uploads the array and draw submits the first m_particleIdx quads. Texture coordinates are
 * written apart from this, when the texture or its rectangle is set or the arrays grow. The arrays
 * must hold m_allocatedParticles entries, so growth replaces pool, arrays and buffers together.
 */
#include "engine/2d/ParticleSystemQuad.h"

#include "engine/2d/Autoreleased.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadVertexAttribs.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace lumo2d {

namespace {

constexpr float kParticleQuadDegreesToRadians = 0.017453292f;

// The clamp comes before the cast, since a negative count turned into size_t would ask for an
// enormous block.
size_t particleQuadBytes(int count) {
    return sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(std::max(count, 0));
}

// Two triangles per quad take six indices, so 10 particles need 60 indices or 120 bytes. A 16-bit
// index reaches vertex 65535, which is 16384 quads of four corners; callers clamp the count to
// MAX_PARTICLES beforehand.
size_t particleIndexBytes(int count) {
    return sizeof(GLushort) * 6 * static_cast<size_t>(std::max(count, 0));
}

// With a buffer bound to GL_ARRAY_BUFFER, glVertexAttribPointer reads its pointer argument as a
// byte offset into that buffer.
const void* particleAttribOffset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// Maps 0..1 to 0..255 and drops the fraction: 0.5 gives 127.5 and is stored as 127.
GLubyte particleChannel(float value) {
    return static_cast<GLubyte>(value * 255.0f);
}

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& filename) {
    return autoreleasedIfInit(new ParticleSystemQuad(),
                              [&](ParticleSystemQuad* system) { return system->initWithFile(filename); });
}

ParticleSystemQuad::~ParticleSystemQuad() {
    std::free(m_quads);
    std::free(m_indices);
    m_quads = nullptr;
    m_indices = nullptr;
    deleteBuffers();
}

std::string ParticleSystemQuad::getDescription() const {
    return formatString("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", m_tag, m_totalParticles);
}

// The order matters: the base call sets the count that allocMemory sizes its arrays by, and the
// indices must be filled before the setup call uploads them. A negative count passes through the
// clamp and is refused by the base.
bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    if (!ParticleSystem::initWithTotalParticles(std::min(numberOfParticles, MAX_PARTICLES))) {
        return false;
    }
    if (!allocMemory()) {
        return false;
    }
    initIndices();
    if (Configuration::getInstance()->supportsShareableVAO()) {
        setupVBOandVAO();
    } else {
        setupVBO();
    }
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

bool ParticleSystemQuad::allocMemory() {
    std::free(m_quads);
    std::free(m_indices);
    // At least one byte is requested because calloc may return null for size zero, which would
    // make an emitter of no particles look like a failed allocation.
    m_quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(1, std::max<size_t>(particleQuadBytes(m_totalParticles), 1)));
    m_indices = static_cast<GLushort*>(std::calloc(1, std::max<size_t>(particleIndexBytes(m_totalParticles), 1)));
    if (m_quads == nullptr || m_indices == nullptr) {
        std::free(m_quads);
        std::free(m_indices);
        m_quads = nullptr;
        m_indices = nullptr;
        return false;
    }
    return true;
}

void ParticleSystemQuad::initIndices() {
    fillQuadIndices(m_indices, m_totalParticles);
}

// Can be called repeatedly or before any buffer exists: GL ignores buffer name 0, and the names
// are zeroed after deletion. The vertex array call is reached only if setupVBOandVAO made one.
// Binding 0 afterwards keeps the state cache from holding the deleted name.
void ParticleSystemQuad::deleteBuffers() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glDeleteBuffers(2, m_buffersVBO);
    m_buffersVBO[0] = m_buffersVBO[1] = 0;
    if (m_VAOname != 0) {
        gl.glDeleteVertexArraysOES(1, &m_VAOname);
        m_VAOname = 0;
        GL::bindVAO(0);
    }
}

void ParticleSystemQuad::setupVBOandVAO() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    deleteBuffers();
    GL::bindVAO(0);
    gl.glGenVertexArraysOES(1, &m_VAOname);
    // While this vertex array is bound it records the attribute pointers, their enabled state and
    // the index buffer binding. Each attribute pointer also captures the array buffer bound at
    // that moment, so the vertex buffer has to be bound first.
    GL::bindVAO(m_VAOname);
    gl.glGenBuffers(2, m_buffersVBO);

    constexpr GLsizei kStride = sizeof(V3F_C4B_T2F);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleQuadBytes(m_totalParticles)), m_quads,
                    GL_DYNAMIC_DRAW);
    // Positions are flat: x and y only.
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kStride,
                             particleAttribOffset(offsetof(V3F_C4B_T2F, vertices)));
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                             particleAttribOffset(offsetof(V3F_C4B_T2F, colors)));
    gl.glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kStride,
                             particleAttribOffset(offsetof(V3F_C4B_T2F, texCoords)));
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);

    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleIndexBytes(m_totalParticles)), m_indices,
                    GL_STATIC_DRAW);
    // The vertex array is unbound before the index buffer; in the other order it would record
    // index buffer 0 and lose its indices.
    GL::bindVAO(0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::setupVBO() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    deleteBuffers();
    gl.glGenBuffers(2, m_buffersVBO);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleQuadBytes(m_totalParticles)), m_quads,
                    GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleIndexBytes(m_totalParticles)), m_indices,
                    GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Arrays grow only past the allocated size and never shrink. With 100 allocated, a change to 50
// and then 80 alters just the count, while 150 reallocates everything. Growing wipes the pool, and
// on success either path ends in resetSystem.
void ParticleSystemQuad::setTotalParticles(int totalParticles) {
    const int total = std::min(totalParticles, MAX_PARTICLES);
    if (total > m_allocatedParticles) {
        const auto count = static_cast<size_t>(total);
        auto* particles = static_cast<Particle*>(std::realloc(m_particles, sizeof(Particle) * count));
        // Each successful realloc is stored at once because the old block is already gone. If
        // another one fails, the arrays are at least as large as m_allocatedParticles, which stays
        // unchanged, as does the particle count.
        if (particles != nullptr) {
            m_particles = particles;
        }
        auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(m_quads, particleQuadBytes(total)));
        if (quads != nullptr) {
            m_quads = quads;
        }
        auto* indices = static_cast<GLushort*>(std::realloc(m_indices, particleIndexBytes(total)));
        if (indices != nullptr) {
            m_indices = indices;
        }
        if (particles == nullptr || quads == nullptr || indices == nullptr) {
            return;
        }
        std::memset(static_cast<void*>(m_particles), 0, sizeof(Particle) * count);
        std::memset(static_cast<void*>(m_quads), 0, particleQuadBytes(total));
        std::memset(m_indices, 0, particleIndexBytes(total));
        m_allocatedParticles = total;
        m_totalParticles = total;
        initIndices();
        if (Configuration::getInstance()->supportsShareableVAO()) {
            setupVBOandVAO();
        } else {
            setupVBO();
        }
        // The wipe above also cleared the texture coordinates, so they are written again.
        updateTexCoords();
    } else {
        m_totalParticles = total;
    }
    resetSystem();
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (texture == nullptr) {
        ParticleSystem::setTexture(nullptr);
        return;
    }
    const Size size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    // Textures are compared by GL name: with an equal name the current texture object is kept and
    // only the rectangle changes.
    if (m_texture == nullptr || texture == nullptr || texture->getName() != m_texture->getName()) {
        ParticleSystem::setTexture(texture);
    }
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::updateTexCoords() {
    if (m_texture != nullptr) {
        const Size size = m_texture->getContentSize();
        initTexCoordsWithRect(Rect(0, 0, size.width, size.height));
    }
}

// Takes the rectangle in points and scales it to pixels to match the texture's pixel size. At
// scale 2 on a texture 128 pixels wide, x 16 and width 32 become 32 and 64, giving left 0.25 and
// right 0.75.
void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (m_texture != nullptr) {
        wide = static_cast<float>(m_texture->getPixelsWide());
        high = static_cast<float>(m_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    // Textures are stored upside down: the rectangle's top row has the smaller v.
    const float top = rect.origin.y / high;
    const float bottom = top + rect.size.height / high;
    // Covers the whole allocation rather than m_totalParticles, so slots brought back by a later,
    // larger count already have coordinates.
    for (int i = 0; i < m_allocatedParticles; ++i) {
        V3F_C4B_T2F_Quad& quad = m_quads[i];
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
    }
}

void ParticleSystemQuad::updateQuadWithParticle(Particle* particle, const Vec2& newPosition) {
    V3F_C4B_T2F_Quad& quad = m_quads[m_particleIdx];
    const Color4F& c = particle->color;
    // The flag multiplies colour by alpha before conversion: (1, 0.5, 0) at alpha 0.5 is stored as
    // 127, 63, 0, 127.
    const Color4B color = m_opacityModifyRGB ? Color4B(particleChannel(c.r * c.a), particleChannel(c.g * c.a),
                                                       particleChannel(c.b * c.a), particleChannel(c.a))
                                             : Color4B(particleChannel(c.r), particleChannel(c.g), particleChannel(c.b),
                                                       particleChannel(c.a));
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

    const float half = particle->size / 2;
    const float x = newPosition.x;
    const float y = newPosition.y;
    if (particle->rotation != 0.0f) {
        // The sign is flipped so that positive degrees turn clockwise with y pointing up. At
        // rotation 90 and size 10, the bottom-left corner (-5, -5) moves to (-5, 5) around the
        // centre.
        const float r = -particle->rotation * kParticleQuadDegreesToRadians;
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        auto corner = [&](V3F_C4B_T2F& vertex, float px, float py) {
            vertex.vertices.x = px * cr - py * sr + x;
            vertex.vertices.y = px * sr + py * cr + y;
        };
        corner(quad.bl, -half, -half);
        corner(quad.br, half, -half);
        corner(quad.tr, half, half);
        corner(quad.tl, -half, half);
    } else {
        quad.bl.vertices.x = x - half;
        quad.bl.vertices.y = y - half;
        quad.br.vertices.x = x + half;
        quad.br.vertices.y = y - half;
        quad.tl.vertices.x = x - half;
        quad.tl.vertices.y = y + half;
        quad.tr.vertices.x = x + half;
        quad.tr.vertices.y = y + half;
    }
}

void ParticleSystemQuad::postStep() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    // Overwrites the existing storage without resizing it. The length fits because a count above
    // the allocation rebuilds the buffer first. Slots past the live particles are uploaded too,
    // but draw leaves them out.
    gl.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particleQuadBytes(m_totalParticles)), m_quads);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // Without a texture there is nothing to draw the particles with.
    if (m_particleIdx < 1 || m_texture == nullptr) {
        return;
    }
    // The command is a member because the renderer receives its address, which must stay valid
    // after this call returns.
    m_quadCommand.init(m_globalZOrder, m_texture->getName(), getGLProgramState(), m_blendFunc, m_quads, m_particleIdx,
                       transform);
    renderer->addCommand(&m_quadCommand);
}

}  // namespace lumo2d
