#pragma once
// Tells whether a frame would show the same picture as the last one drawn, without drawing it.
// While a fingerprint lives, the calls its thread makes through api() with the watched table pass
// it, which follows the bindings and gives every texture, buffer and program a new generation each
// time its contents or parameters change. dryRun() runs drawing code with every call that writes
// pixels (clear, draw, flush) left out and all others passed on, and returns a hash of the state
// the run starts from, every call with its arguments, the uniform values, and for each draw the
// client memory it would read and the generations of the objects it would read. Two dry runs with
// equal hashes draw the same picture. Pixels drawn into a texture count only when drawn within the
// walked frame. One per thread.

#include "platform/gl/GLFunctions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace plat::gl {

class FrameFingerprint {
public:
    explicit FrameFingerprint(const GLFunctions& table);
    ~FrameFingerprint();
    FrameFingerprint(const FrameFingerprint&) = delete;
    FrameFingerprint& operator=(const FrameFingerprint&) = delete;

    // The calling thread's fingerprint, or null.
    static FrameFingerprint* onThisThread();

    const GLFunctions& table() const { return m_table; }
    uint64_t dryRun(const std::function<void()>& draw);

    // What the wrapping tables report; the calls' own business.
    void mix(const void* bytes, size_t length);
    template <typename T>
    void mixValue(const T& value) {
        mix(&value, sizeof value);
    }
    // A draw whose inputs cannot be followed: the run never equals another.
    void mixUnknown() { mixValue(++m_unknowns); }
    void activeTexture(GLenum unit);
    void bindTexture(GLenum target, GLuint texture);
    // The texture bound to `target` (a cube map face counts as the cube map) changed.
    void textureChanged(GLenum target);
    // Pixels for the texture bound to `target`: a whole first level takes a generation made of its
    // contents, so the same pixels again change nothing; anything else a new one.
    void texturePixels(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                       GLenum type, const void* pixels, bool defines);
    void unpackAlignment(GLint alignment) { m_unpackAlignment = alignment; }
    void texturesDeleted(GLsizei count, const GLuint* textures);
    void bindBuffer(GLenum target, GLuint buffer);
    void bufferChanged(GLenum target);
    void buffersDeleted(GLsizei count, const GLuint* buffers);
    void useProgram(GLuint program) { m_program = program; }
    void programChanged(GLuint program) { m_programs[program] = ++m_clock; }
    void bindVertexArray(GLuint array) { m_vertexArray = array; }
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer);
    void enableVertexAttrib(GLuint index, bool enabled);
    // What a draw of vertices [first, first + count), or of `count` indices, would read.
    void mixDrawArrays(GLint first, GLsizei count);
    void mixDrawElements(GLsizei count, GLenum type, const void* indices);

private:
    static constexpr GLuint kTrackedAttributes = 16;
    static constexpr GLuint kTrackedUnits = 8;
    struct Attribute {
        bool known = false;  // enabled or disabled since the watch began
        bool enabled = false;
        GLint size = 4;
        GLenum type = GL_FLOAT;
        GLsizei stride = 0;
        GLuint buffer = 0;  // the array buffer bound when the pointer was set: 0 for client memory
        const void* pointer = nullptr;
    };

    void mixStartState();
    void mixObjects();
    void mixVertices(GLint first, GLsizei count);
    GLuint& boundTexture(GLenum target);

    const GLFunctions& m_table;
    uint64_t m_hash = 0;
    uint64_t m_clock = 0;
    uint64_t m_unknowns = 0;
    struct Texture {
        uint64_t generation = 0;
        GLsizei width = 0;  // of the first level
        GLsizei height = 0;
    };
    std::unordered_map<GLuint, Texture> m_textures;
    GLint m_unpackAlignment = 4;
    std::unordered_map<GLuint, uint64_t> m_buffers;
    std::unordered_map<GLuint, uint64_t> m_programs;
    GLuint m_activeUnit = 0;
    GLuint m_bound[kTrackedUnits][2] = {};  // 2D and cube map, per unit
    GLuint m_program = 0;
    GLuint m_arrayBuffer = 0;
    GLuint m_elementBuffer = 0;
    GLuint m_vertexArray = 0;
    Attribute m_attributes[kTrackedAttributes];
};

}  // namespace plat::gl
