/*
 * Writes GL calls down as text and answers GL queries from state held in the one live recorder. GL
 * entry points carry no object pointer, so the constructor publishes the instance through
 * s_active, and the table's functions find the log, queued errors, enabled capabilities and
 * scissor box there. Each of them records first, so the log keeps the call order, queries
 * included.
 */
#include "tests/support/RecordingGL.h"

#include <cstdio>

namespace support {

namespace {

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// %g keeps six significant digits and drops trailing zeros: 1.0f reads "1", and 0.1f reads "0.1"
// although it widens to a slightly larger double.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

RecordingGL* RecordingGL::s_active = nullptr;

// The functions fill the table by position, so their order must follow that of GLFunctions.
RecordingGL::RecordingGL()
    : m_table{clear,     clearColor,  enable,   disable, blendFunc, viewport,
              getString, getIntegerv, getError, scissor, isEnabled, getFloatv},
      m_previous(plat::gl::install(&m_table)) {
    s_active = this;
}

RecordingGL::~RecordingGL() {
    // The earlier table goes back first, since the functions of this one use s_active without
    // checking it.
    plat::gl::install(m_previous);
    s_active = nullptr;
}

std::vector<std::string> RecordingGL::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : m_calls) {
        // A call shorter than the prefix never matches; an empty prefix matches every call.
        if (call.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

void RecordingGL::record(const std::string& call) {
    s_active->m_calls.push_back(call);
}

void RecordingGL::clear(GLbitfield mask) {
    record("glClear(" + hex(mask) + ")");
}

void RecordingGL::clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    record("glClearColor(" + number(r) + ", " + number(g) + ", " + number(b) + ", " + number(a) + ")");
}

void RecordingGL::enable(GLenum cap) {
    record("glEnable(" + hex(cap) + ")");
    s_active->m_enabled.insert(cap);
}

void RecordingGL::disable(GLenum cap) {
    record("glDisable(" + hex(cap) + ")");
    s_active->m_enabled.erase(cap);
}

void RecordingGL::blendFunc(GLenum sfactor, GLenum dfactor) {
    record("glBlendFunc(" + hex(sfactor) + ", " + hex(dfactor) + ")");
}

void RecordingGL::viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    record("glViewport(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " +
           std::to_string(h) + ")");
}

const GLubyte* RecordingGL::getString(GLenum name) {
    record("glGetString(" + hex(name) + ")");
    auto found = s_active->m_strings.find(name);
    if (found == s_active->m_strings.end()) {
        return nullptr;
    }
    // The pointer leads into the stored string, so it holds only until that name is set again or
    // the recorder goes.
    return reinterpret_cast<const GLubyte*>(found->second.c_str());
}

void RecordingGL::getIntegerv(GLenum name, GLint* data) {
    record("glGetIntegerv(" + hex(name) + ")");
    // Rejection wins over a value set for the same name, and leaves *data untouched.
    if (s_active->m_rejected.count(name) != 0) {
        s_active->m_errors.push_back(GL_INVALID_ENUM);
        return;
    }
    auto found = s_active->m_integers.find(name);
    *data = found == s_active->m_integers.end() ? 0 : found->second;
}

GLenum RecordingGL::getError() {
    record("glGetError()");
    if (s_active->m_errors.empty()) {
        return GL_NO_ERROR;
    }
    // One error leaves per call, oldest first: after two rejected queries, the third glGetError
    // gives GL_NO_ERROR.
    GLenum error = s_active->m_errors.front();
    s_active->m_errors.erase(s_active->m_errors.begin());
    return error;
}

void RecordingGL::scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    record("glScissor(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " +
           std::to_string(h) + ")");
    GLint* box = s_active->m_scissorBox;
    box[0] = x;
    box[1] = y;
    box[2] = w;
    box[3] = h;
}

GLboolean RecordingGL::isEnabled(GLenum cap) {
    record("glIsEnabled(" + hex(cap) + ")");
    return s_active->m_enabled.count(cap) != 0 ? GL_TRUE : GL_FALSE;
}

void RecordingGL::getFloatv(GLenum name, GLfloat* data) {
    record("glGetFloatv(" + hex(name) + ")");
    // This query writes four floats; any other name gets a single 0.
    if (name == GL_SCISSOR_BOX) {
        for (int i = 0; i < 4; ++i) {
            data[i] = static_cast<GLfloat>(s_active->m_scissorBox[i]);
        }
        return;
    }
    *data = 0;
}

}  // namespace support
