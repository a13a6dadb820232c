#pragma once
// A GL function table for tests: installed on the calling thread while it lives, it logs every call
// as text ("glClear(0x4100)") and answers glGetString and glGetIntegerv with the values a test sets.
// Integer queries a test marks as rejected raise GL_INVALID_ENUM, as a strict ES 2 driver does.
// It keeps the state a driver would report back: enabled capabilities and the scissor box.
// One at a time.

#include "platform/gl/GLFunctions.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace support {

class RecordingGL {
public:
    RecordingGL();
    ~RecordingGL();
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    void setString(GLenum name, const std::string& value) { m_strings[name] = value; }
    void setInteger(GLenum name, GLint value) { m_integers[name] = value; }
    void rejectInteger(GLenum name) { m_rejected.insert(name); }

    const std::vector<std::string>& calls() const { return m_calls; }
    // The logged calls whose text starts with `prefix` ("glClear(").
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;
    void clearCalls() { m_calls.clear(); }
    // Errors raised and not yet read.
    size_t pendingErrors() const { return m_errors.size(); }

private:
    static RecordingGL* s_active;
    static void record(const std::string& call);

    static void GL_APIENTRY clear(GLbitfield mask);
    static void GL_APIENTRY clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    static void GL_APIENTRY enable(GLenum cap);
    static void GL_APIENTRY disable(GLenum cap);
    static void GL_APIENTRY blendFunc(GLenum sfactor, GLenum dfactor);
    static void GL_APIENTRY viewport(GLint x, GLint y, GLsizei w, GLsizei h);
    static const GLubyte* GL_APIENTRY getString(GLenum name);
    static void GL_APIENTRY getIntegerv(GLenum name, GLint* data);
    static GLenum GL_APIENTRY getError();
    static void GL_APIENTRY scissor(GLint x, GLint y, GLsizei w, GLsizei h);
    static GLboolean GL_APIENTRY isEnabled(GLenum cap);
    static void GL_APIENTRY getFloatv(GLenum name, GLfloat* data);

    plat::gl::GLFunctions m_table;
    const plat::gl::GLFunctions* m_previous;
    std::map<GLenum, std::string> m_strings;
    std::map<GLenum, GLint> m_integers;
    std::set<GLenum> m_rejected;
    std::vector<GLenum> m_errors;
    std::set<GLenum> m_enabled;
    GLint m_scissorBox[4] = {};
    std::vector<std::string> m_calls;
};

}  // namespace support
