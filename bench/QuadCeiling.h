#pragma once
// The GL ceiling of the quad benches: textured quads drawn by hand, one buffer upload and one
// glDrawElements a frame with a node's program, texture and blending, and no engine in between.
// Needs the headless view's context current; 16-bit indices reach 16,384 quads.

#include "engine/base/Mat4.h"
#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/QuadVertexAttribs.h"

#include <vector>

namespace bench {

class QuadCeiling {
public:
    // glBufferData specifies the vertex buffer anew each frame; glBufferSubData writes into it.
    enum class Upload { BufferData, BufferSubData };

    QuadCeiling(int quads, lumo2d::GLProgram* program, GLuint texture, lumo2d::BlendFunc blend, Upload upload)
        : m_quads(quads), m_program(program), m_texture(texture), m_blend(blend), m_upload(upload) {
        const auto& gl = plat::gl::api();
        std::vector<GLushort> indices(static_cast<size_t>(quads) * 6);
        lumo2d::fillQuadIndices(indices.data(), quads);
        gl.glGenBuffers(2, m_buffers);
        lumo2d::GL::bindVAO(0);
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        gl.glBufferData(GL_ARRAY_BUFFER, bytes(), nullptr, GL_DYNAMIC_DRAW);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                        indices.data(), GL_STATIC_DRAW);
    }

    ~QuadCeiling() {
        const auto& gl = plat::gl::api();
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.glDeleteBuffers(2, m_buffers);
    }

    QuadCeiling(const QuadCeiling&) = delete;
    QuadCeiling& operator=(const QuadCeiling&) = delete;

    // Clears the view (`clear`: the buffers) and draws the quads, already in view coordinates.
    void draw(const std::vector<lumo2d::V3F_C4B_T2F_Quad>& quads,
              GLbitfield clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) const {
        const auto& gl = plat::gl::api();
        gl.glClear(clear);
        m_program->use();
        m_program->setUniformsForBuiltins(lumo2d::Mat4::IDENTITY);
        lumo2d::GL::bindTexture2D(m_texture);
        lumo2d::GL::blendFunc(m_blend.src, m_blend.dst);
        lumo2d::GL::bindVAO(0);
        gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        if (m_upload == Upload::BufferData) {
            gl.glBufferData(GL_ARRAY_BUFFER, bytes(), quads.data(), GL_DYNAMIC_DRAW);
        } else {
            gl.glBufferSubData(GL_ARRAY_BUFFER, 0, bytes(), quads.data());
        }
        lumo2d::GL::enableVertexAttribs(lumo2d::GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        lumo2d::setQuadVertexAttribPointers();
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        gl.glDrawElements(GL_TRIANGLES, m_quads * 6, GL_UNSIGNED_SHORT, nullptr);
    }

private:
    GLsizeiptr bytes() const { return static_cast<GLsizeiptr>(m_quads) * sizeof(lumo2d::V3F_C4B_T2F_Quad); }

    int m_quads;
    lumo2d::GLProgram* m_program;
    GLuint m_texture;
    lumo2d::BlendFunc m_blend;
    Upload m_upload;
    GLuint m_buffers[2] = {0, 0};
};

}  // namespace bench
