/*
 * Keeps an array of textured quads in memory, mirrors it into a GL vertex buffer and draws runs of
 * it with one call and one texture. updateQuad, insertQuad and removeQuadAtIndex change only the
 * array and set m_dirty; the next draw uploads it. The index buffer depends on the capacity alone,
 * so it is filled by initWithTexture and resizeCapacity and left alone by edits. Drawing takes one
 * of two routes, with a vertex array object where shareable ones are supported and with plain
 * buffers elsewhere. initWithTexture has to succeed before the rest is used.
 */
#include "engine/renderer/TextureAtlas.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadVertexAttribs.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

#include <cstdlib>
#include <cstring>

namespace lumo2d {

namespace {

// With a buffer bound, GL reads its pointer argument as a byte offset into that buffer.
const void* offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

size_t quadBytes(int64_t count) {
    return sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(count);
}

// Six indices per quad, for two triangles: 10 quads take 60 indices, or 120 bytes.
size_t indexBytes(int64_t count) {
    return sizeof(GLushort) * 6 * static_cast<size_t>(count);
}

}  // namespace

TextureAtlas::~TextureAtlas() {
    std::free(m_quads);
    std::free(m_indices);
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glDeleteBuffers(2, m_buffersVBO);
    if (m_VAOname != 0) {
        gl.glDeleteVertexArraysOES(1, &m_VAOname);
        // GL falls back to vertex array 0 when the bound one is deleted; binding 0 through the
        // wrapper as well keeps it in step.
        GL::bindVAO(0);
    }
    if (m_texture != nullptr) {
        m_texture->release();
    }
}

// To be called once per object, since it takes over the members without letting go of earlier
// ones. A null texture is accepted, and draws then bind texture 0. The atlas holds its own
// reference to the texture, which a failed allocation gives back.
bool TextureAtlas::initWithTexture(Texture2D* texture, int64_t capacity) {
    if (capacity < 0) {
        return false;
    }
    m_totalQuads = 0;
    m_capacity = capacity;
    m_texture = texture;
    if (m_texture != nullptr) {
        m_texture->retain();
    }
    m_quads = static_cast<V3F_C4B_T2F_Quad*>(std::malloc(quadBytes(capacity)));
    m_indices = static_cast<GLushort*>(std::malloc(indexBytes(capacity)));
    // malloc may return null for zero bytes, so null counts as a failure only when there was
    // something to allocate.
    if ((m_quads == nullptr || m_indices == nullptr) && capacity > 0) {
        std::free(m_quads);
        std::free(m_indices);
        m_quads = nullptr;
        m_indices = nullptr;
        if (m_texture != nullptr) {
            m_texture->release();
            m_texture = nullptr;
        }
        return false;
    }
    std::memset(static_cast<void*>(m_quads), 0, quadBytes(capacity));
    std::memset(m_indices, 0, indexBytes(capacity));
    // The indices have to be ready before either branch below, as both copy them into the GL
    // buffer.
    setupIndices();
    if (Configuration::getInstance()->supportsShareableVAO()) {
        setupVBOandVAO();
    } else {
        plat::gl::api().glGenBuffers(2, m_buffersVBO);
        mapBuffers();
    }
    m_dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    assignRetained(m_texture, texture);
}

// The caller may write through the pointer unseen, so the array is taken as changed at once.
// Writes made after a later draw need a fresh call to be uploaded, and resizeCapacity can move the
// array, so the pointer should not be kept.
V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    m_dirty = true;
    return m_quads;
}

void TextureAtlas::setupIndices() {
    fillQuadIndices(m_indices, m_capacity);
}

// The vertex array object records the attribute pointers and the index buffer. Both buffers are
// therefore bound while it is bound, the vertex buffer before the pointers are set, as each
// pointer takes the buffer bound at that moment.
void TextureAtlas::setupVBOandVAO() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glGenVertexArraysOES(1, &m_VAOname);
    GL::bindVAO(m_VAOname);
    gl.glGenBuffers(2, m_buffersVBO);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBytes(m_capacity)), m_quads, GL_DYNAMIC_DRAW);
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setQuadVertexAttribPointers();
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes(m_capacity)), m_indices,
                    GL_STATIC_DRAW);
    // Unbound before the index buffer is, or the vertex array object would record index buffer 0.
    GL::bindVAO(0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Gives both buffers new storage at the current capacity under their old names, so a vertex array
// object set up earlier still refers to them after a resize.
void TextureAtlas::mapBuffers() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // Without this, the index buffer calls below would alter whichever vertex array object is
    // bound.
    GL::bindVAO(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBytes(m_capacity)), m_quads, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes(m_capacity)), m_indices,
                    GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Any place within the capacity may be written, and one past the end raises the total: index 5
// with 2 quads makes it 6, with places 2 to 4 counted as they stand.
void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, int64_t index) {
    if (index < 0 || index >= m_capacity) {
        return;
    }
    m_totalQuads = std::max(index + 1, m_totalQuads);
    m_quads[index] = *quad;
    m_dirty = true;
}

// An index equal to the total appends. A full atlas ignores the call, so the caller has to resize
// first.
void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, int64_t index) {
    if (index < 0 || index > m_totalQuads || m_totalQuads >= m_capacity) {
        return;
    }
    ++m_totalQuads;
    // The total has already grown: inserting at 2 among 5 quads gives 6 - 1 - 2 = 3, and quads 2
    // to 4 move to 3 to 5. The ranges overlap, hence memmove.
    const int64_t remaining = m_totalQuads - 1 - index;
    if (remaining > 0) {
        std::memmove(static_cast<void*>(&m_quads[index + 1]), &m_quads[index], quadBytes(remaining));
    }
    m_quads[index] = *quad;
    m_dirty = true;
}

// Closes the gap and keeps the order of the rest: removing 1 of 5 moves quads 2 to 4 down to 1 to
// 3.
void TextureAtlas::removeQuadAtIndex(int64_t index) {
    if (index < 0 || index >= m_totalQuads) {
        return;
    }
    const int64_t remaining = m_totalQuads - 1 - index;
    if (remaining > 0) {
        std::memmove(static_cast<void*>(&m_quads[index]), &m_quads[index + 1], quadBytes(remaining));
    }
    --m_totalQuads;
    m_dirty = true;
}

// Only the count changes, so the quads it takes in are expected to be in the array already, for
// instance written through getQuads.
void TextureAtlas::increaseTotalQuadsWith(int64_t amount) {
    if (amount < 0 || m_totalQuads + amount > m_capacity) {
        return;
    }
    m_totalQuads += amount;
}

bool TextureAtlas::resizeCapacity(int64_t newCapacity) {
    if (newCapacity == m_capacity) {
        return true;
    }
    if (newCapacity < 0) {
        return false;
    }
    const int64_t oldCapacity = m_capacity;
    // Shrinking cuts off the quads beyond the new capacity.
    m_totalQuads = std::min(m_totalQuads, newCapacity);
    m_capacity = newCapacity;

    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(m_quads, quadBytes(newCapacity)));
    if (quads != nullptr) {
        m_quads = quads;
    }
    auto* indices = static_cast<GLushort*>(std::realloc(m_indices, indexBytes(newCapacity)));
    if (indices != nullptr) {
        m_indices = indices;
    }
    // Giving up both arrays and setting the counts to 0 makes later edits and draws fail their
    // range checks, so they return without touching the null pointers.
    if ((quads == nullptr || indices == nullptr) && newCapacity > 0) {
        std::free(m_quads);
        std::free(m_indices);
        m_quads = nullptr;
        m_indices = nullptr;
        m_capacity = m_totalQuads = 0;
        return false;
    }
    // realloc leaves the added part undefined. Growing from 4 to 10 clears quads 4 to 9.
    if (newCapacity > oldCapacity) {
        std::memset(static_cast<void*>(&m_quads[oldCapacity]), 0, quadBytes(newCapacity - oldCapacity));
    }
    setupIndices();
    mapBuffers();
    m_dirty = true;
    return true;
}

void TextureAtlas::drawQuads() {
    drawNumberOfQuads(m_totalQuads, 0);
}

// Both arguments count quads. The range is checked against the capacity, not the total, so places
// beyond the total can be drawn too.
void TextureAtlas::drawNumberOfQuads(int64_t numberOfQuads, int64_t start) {
    if (numberOfQuads <= 0 || start < 0 || start + numberOfQuads > m_capacity) {
        return;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    GL::bindTexture2D(m_texture != nullptr ? m_texture->getName() : 0);
    // Starting at quad 3 skips 3 * 6 indices of 2 bytes, 36 bytes in all.
    const auto indexOffset = offset(sizeof(GLushort) * 6 * static_cast<size_t>(start));
    const auto count = static_cast<GLsizei>(numberOfQuads * 6);
    if (Configuration::getInstance()->supportsShareableVAO()) {
        if (m_dirty) {
            gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
            gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBytes(numberOfQuads)), nullptr,
                            GL_DYNAMIC_DRAW);
            if (void* mapped = gl.glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) {
                std::memcpy(mapped, m_quads, quadBytes(numberOfQuads));
            }
            gl.glUnmapBufferOES(GL_ARRAY_BUFFER);
            gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
            m_dirty = false;
        }
        // The vertex array object brings the attribute pointers and the index buffer with it, so
        // binding it is enough to draw.
        GL::bindVAO(m_VAOname);
        gl.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indexOffset);
    } else {
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
        if (m_dirty) {
            gl.glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(quadBytes(start)),
                               static_cast<GLsizeiptr>(quadBytes(numberOfQuads)), &m_quads[start]);
            m_dirty = false;
        }
        // Without a vertex array object the attributes are set again for each draw, while the
        // vertex buffer is still bound.
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setQuadVertexAttribPointers();
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
        gl.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indexOffset);
        // Left bound, these buffers would turn client memory pointers in later GL calls into
        // offsets.
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    // Counts the vertices drawn by index, six per quad.
    renderer->addDrawnVertices(numberOfQuads * 6);
}

std::string TextureAtlas::getDescription() const {
    return formatString("<TextureAtlas | totalQuads = %d>", static_cast<int>(m_totalQuads));
}

}  // namespace lumo2d
