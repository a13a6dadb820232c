#pragma once
// A GL function table for tests: installed on the calling thread while it lives, it logs every call
// as text and plays a small driver. Arguments print as C would: signed numbers in decimal, unsigned
// ones (enums, names, masks) in hex, floats with %g, strings quoted, pointers as "ptr" (null and
// buffer offsets below 4096 print as their number): "glBindTexture(0xDE1, 0x5)".
//
// The driver: glGetString and glGetIntegerv answer what a test sets (queries it marks as rejected
// raise GL_INVALID_ENUM, as a strict ES 2 driver does); glGen* and glCreate* hand out 1, 2, 3...;
// shaders compile and programs link (unless the test says otherwise), and every program reports the
// attributes and uniforms the test declared, an attribute at its bound location; the values given
// to uniforms are kept by location; buffers keep their bytes, and glMapBufferOES maps them;
// deleted buffer names are listed; enabled capabilities, the scissor box, the stencil state (write
// mask, function, reference, value mask, the three operations; ES 2's initial values until set)
// and the depth write mask read back as set. One at a time.

#include "platform/gl/GLFunctions.h"
#include "platform/gl/RenderTargetFunctions.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace support {

class RecordingGL {
public:
    struct Variable {
        std::string name;  // as the driver reports it: "u_matrixPalette[0]" for an array
        GLenum type;
        GLint location;
        GLint size;
    };

    RecordingGL();
    ~RecordingGL();
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    // A render-target table that logs into the active recorder the same way: names come from the
    // same counter, deletes log each name ("glDeleteRenderbuffers(0x3)"), every frame buffer is
    // complete, queries answer 0, read-back leaves the pixels alone.
    static plat::gl::RenderTargetFunctions renderTarget();

    void setString(GLenum name, const std::string& value) { m_strings[name] = value; }
    void setInteger(GLenum name, GLint value) { m_integers[name] = value; }
    void rejectInteger(GLenum name) { m_rejected.insert(name); }

    // What every program reports after linking.
    void addAttribute(const std::string& name, GLenum type, GLint location);
    void addUniform(const std::string& name, GLenum type, GLint location, GLint size = 1);
    // Forgets the attributes and uniforms declared so far.
    void clearVariables();
    // Shaders fail to compile from now on, with this info log.
    void failCompiles(const std::string& infoLog) { m_compileLog = infoLog; }
    // Programs fail to link from now on, with this info log.
    void failLinks(const std::string& infoLog) { m_linkLog = infoLog; }

    // Raises `error` once, right after the next call whose text starts with `prefix`.
    void raiseErrorAfter(const std::string& prefix, GLenum error);
    void raiseError(GLenum error) { m_errors.push_back(error); }

    const std::vector<std::string>& calls() const { return m_calls; }
    // The logged calls whose text starts with `prefix` ("glClear(").
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    size_t countCalls(const std::string& prefix) const { return callsStartingWith(prefix).size(); }
    void clearCalls() { m_calls.clear(); }
    // Errors raised and not yet read.
    size_t pendingErrors() const { return m_errors.size(); }
    // The floats last given to the uniform at `location` (glUniform*f, glUniform4fv and
    // glUniformMatrix4fv with every element; glUniform1i as a float); empty when none.
    std::vector<float> uniformValues(GLint location) const;
    // The bytes of a buffer object as last specified, written or mapped.
    const std::vector<uint8_t>& bufferBytes(GLuint buffer) { return m_buffers[buffer]; }
    // The buffer last given data (glBufferData) on `target`.
    GLuint lastSpecifiedBuffer(GLenum target) { return m_lastSpecified[target]; }
    // Every buffer name glDeleteBuffers was given, in order.
    const std::vector<GLuint>& deletedBuffers() const { return m_deletedBuffers; }

    // For the table's functions.
    static RecordingGL& active() { return *s_active; }
    void record(std::string call);
    GLuint newName() { return m_nextName++; }

private:
    static RecordingGL* s_active;

    static const GLubyte* GL_APIENTRY getString(GLenum name);
    static void GL_APIENTRY getIntegerv(GLenum name, GLint* data);
    static GLenum GL_APIENTRY getError();
    static void GL_APIENTRY enable(GLenum cap);
    static void GL_APIENTRY disable(GLenum cap);
    static void GL_APIENTRY scissor(GLint x, GLint y, GLsizei w, GLsizei h);
    static GLboolean GL_APIENTRY isEnabled(GLenum cap);
    static void GL_APIENTRY getFloatv(GLenum name, GLfloat* data);
    static void GL_APIENTRY getBooleanv(GLenum name, GLboolean* data);
    static void GL_APIENTRY stencilFunc(GLenum func, GLint ref, GLuint mask);
    static void GL_APIENTRY stencilOp(GLenum fail, GLenum depthFail, GLenum depthPass);
    static void GL_APIENTRY stencilMask(GLuint mask);
    static void GL_APIENTRY depthMask(GLboolean flag);
    static GLuint GL_APIENTRY createObject();
    static GLuint GL_APIENTRY createShader(GLenum type);
    static void GL_APIENTRY getShaderiv(GLuint shader, GLenum name, GLint* value);
    static void GL_APIENTRY getShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log);
    static void GL_APIENTRY bindAttribLocation(GLuint program, GLuint index, const GLchar* name);
    static void GL_APIENTRY getProgramiv(GLuint program, GLenum name, GLint* value);
    static void GL_APIENTRY getActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
                                            GLenum* type, GLchar* name);
    static void GL_APIENTRY getActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                             GLint* size, GLenum* type, GLchar* name);
    static void GL_APIENTRY getProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log);
    static void GL_APIENTRY uniform1i(GLint location, GLint v0);
    static void GL_APIENTRY uniform1f(GLint location, GLfloat v0);
    static void GL_APIENTRY uniform2f(GLint location, GLfloat v0, GLfloat v1);
    static void GL_APIENTRY uniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2);
    static void GL_APIENTRY uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    static void GL_APIENTRY uniform4fv(GLint location, GLsizei count, const GLfloat* value);
    static void GL_APIENTRY uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
    static GLint GL_APIENTRY getAttribLocation(GLuint program, const GLchar* name);
    static GLint GL_APIENTRY getUniformLocation(GLuint program, const GLchar* name);
    static void GL_APIENTRY bindBuffer(GLenum target, GLuint buffer);
    static void GL_APIENTRY bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    static void GL_APIENTRY bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
    static void* GL_APIENTRY mapBuffer(GLenum target, GLenum access);
    static GLboolean GL_APIENTRY unmapBuffer(GLenum target);
    static void GL_APIENTRY deleteBuffers(GLsizei n, const GLuint* buffers);

    static void activeVariable(const std::vector<Variable>& list, GLuint index, GLsizei bufSize, GLsizei* length,
                               GLint* size, GLenum* type, GLchar* name);
    static GLint maxNameLength(const std::vector<Variable>& list);

    plat::gl::GLFunctions m_table;
    const plat::gl::GLFunctions* m_previous;
    std::map<GLenum, std::string> m_strings;
    std::map<GLenum, GLint> m_integers;
    std::set<GLenum> m_rejected;
    std::vector<GLenum> m_errors;
    std::set<GLenum> m_enabled;
    GLint m_scissorBox[4] = {};
    GLboolean m_depthWriteMask = GL_TRUE;
    std::map<std::string, GLenum> m_errorsAfter;
    std::vector<std::string> m_calls;
    GLuint m_nextName = 1;
    std::string m_compileLog;  // empty: shaders compile
    std::string m_linkLog;     // empty: programs link
    std::map<GLint, std::vector<float>> m_uniformValues;
    std::vector<Variable> m_attributes;
    std::vector<Variable> m_uniforms;
    std::map<std::string, GLint> m_boundAttributes;
    std::map<GLenum, GLuint> m_boundBuffers;  // by target
    std::map<GLuint, std::vector<uint8_t>> m_buffers;
    std::map<GLenum, GLuint> m_lastSpecified;  // by target
    std::vector<GLuint> m_deletedBuffers;
};

}  // namespace support
