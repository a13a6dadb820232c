/*
 * Takes the place of a GL driver: a RecordingGL installs a table of functions that write calls
 * down as text, such as "glScissor(0, 0, 64, 32)", and answer queries from what was set up or what
 * earlier calls left behind. GL entry points carry no user pointer, so they reach the recorder
 * through the static s_active, and it has to be alive while its functions are called. The
 * constructor fills the table with generic recorders, then replaces those that have state to keep
 * or results to give. Errors wait in m_errors until glGetError takes them.
 */
#include "tests/support/graphics/RecordingGL.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace support {

namespace {

// Turns one argument into log text by its type. GLuint is written in hex, and as GLenum is the
// same C type, object names and constants look alike: name 10 is 0xA and GL_TRIANGLES is 0x4.
// GLint, GLsizei and GLboolean come out in decimal, floats by %g (1.0f gives 1) and C strings in
// quotes.
template <typename T>
std::string argument(T value) {
    char text[32];
    if constexpr (std::is_same_v<T, const char*>) {
        return value == nullptr ? "0" : "\"" + std::string(value) + "\"";
    } else if constexpr (std::is_pointer_v<T>) {
        // GL takes byte offsets into a bound buffer as pointers, so a small value is logged as a
        // number: an offset of 12 gives 12, null gives 0. Real addresses change from run to run
        // and would make logs impossible to compare, so from 4096 up they become "ptr".
        auto address = reinterpret_cast<uintptr_t>(value);
        if (address >= 4096) {
            return "ptr";
        }
        std::snprintf(text, sizeof text, "%zu", static_cast<size_t>(address));
    } else if constexpr (std::is_floating_point_v<T>) {
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, GLuint>) {
        std::snprintf(text, sizeof text, "0x%X", value);
    } else {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    }
    return text;
}

template <typename... Args>
std::string describe(const char* name, Args... args) {
    std::string text = std::string(name) + "(";
    // Empty before the first argument and a comma from the second on; the fold runs left to right,
    // which keeps the call's order. Without arguments the fold vanishes and the variable goes
    // unused, hence the attribute.
    [[maybe_unused]] const char* separator = "";
    ((text += separator + argument(args), separator = ", "), ...);
    return text + ")";
}

// Numbers the functions in the order of the list. kNames is made from the same list, so
// kNames[kSlot_glGenTextures] is "glGenTextures" however the list is ordered.
enum Slot : size_t {
#define LUMORA_GL_SLOT(type, name) kSlot_##name,
    LUMORA_GL_FUNCTIONS(LUMORA_GL_SLOT)
#undef LUMORA_GL_SLOT
};

constexpr const char* kNames[] = {
#define LUMORA_GL_NAME(type, name) #name,
    LUMORA_GL_FUNCTIONS(LUMORA_GL_NAME)
#undef LUMORA_GL_NAME
};

// Logs the call and returns nothing (zero, null).
template <size_t Index, typename F>
struct Recorder;

// Splits a function pointer type into result and arguments, so that `call` has the very signature
// its table field needs. The index is a template argument because a plain function pointer has no
// room for data; it also gives two functions of one signature a `call` each, with its own name.
template <size_t Index, typename R, typename... Args>
struct Recorder<Index, R (*)(Args...)> {
    static R GL_APIENTRY call(Args... args) {
        RecordingGL::active().record(describe(kNames[Index], args...));
        if constexpr (!std::is_void_v<R>) {
            return R{};
        }
    }
};

// For the table's functions that must fill the caller's array with names, which the generic
// recorder would leave unwritten. The log shows the count and not the names, as in
// "glGenTextures(2)".
template <size_t Index>
void GL_APIENTRY genNames(GLsizei n, GLuint* names) {
    RecordingGL::active().record(describe(kNames[Index], n));
    for (GLsizei i = 0; i < n; ++i) {
        names[i] = RecordingGL::active().newName();
    }
}

template <typename... Args>
void recordCall(const char* name, Args... args) {
    RecordingGL::active().record(describe(name, args...));
}

// Does the work of genNames for the functions of renderTarget(), whose lambdas can pass the name
// as a string.
void recordGen(const char* name, GLsizei n, GLuint* names) {
    recordCall(name, n);
    for (GLsizei i = 0; i < n; ++i) {
        names[i] = RecordingGL::active().newName();
    }
}

// Logs a line for each name, so deleting 7 and 8 gives two calls, ending in (0x7) and (0x8), and a
// count of 0 logs nothing. The array itself would show up as a mere "ptr".
void recordDeletes(const char* name, GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        recordCall(name, names[i]);
    }
}

// Copies text out the way GL does: cut to fit, always ended by a NUL, with a length that leaves
// the NUL out. "uMatrix" into a buffer of 4 gives "uMa" and length 3. Without room or without a
// buffer, nothing is written.
void copyName(const std::string& source, GLsizei bufSize, GLsizei* length, GLchar* name) {
    if (bufSize <= 0 || name == nullptr) {
        return;
    }
    size_t count = std::min(source.size(), static_cast<size_t>(bufSize - 1));
    std::memcpy(name, source.data(), count);
    name[count] = '\0';
    if (length != nullptr) {
        *length = static_cast<GLsizei>(count);
    }
}

}  // namespace

// The recorder that the static entry points work on; set by the constructor and cleared by the
// destructor.
RecordingGL* RecordingGL::s_active = nullptr;

RecordingGL::RecordingGL() : m_table{} {
// Gives every function in the list a generic recorder. The assignments that follow overwrite some
// of these, so they must stay below this step.
#define LUMORA_GL_RECORD(type, name) m_table.name = &Recorder<kSlot_##name, type>::call;
    LUMORA_GL_FUNCTIONS(LUMORA_GL_RECORD)
#undef LUMORA_GL_RECORD
    m_table.glGetString = getString;
    m_table.glGetIntegerv = getIntegerv;
    m_table.glGetError = getError;
    m_table.glEnable = enable;
    m_table.glDisable = disable;
    m_table.glScissor = scissor;
    m_table.glIsEnabled = isEnabled;
    m_table.glGetFloatv = getFloatv;
    m_table.glGetBooleanv = getBooleanv;
    m_table.glStencilFunc = stencilFunc;
    m_table.glStencilOp = stencilOp;
    m_table.glStencilMask = stencilMask;
    m_table.glDepthMask = depthMask;
    m_table.glCreateProgram = createObject;
    m_table.glCreateShader = createShader;
    m_table.glGenTextures = genNames<kSlot_glGenTextures>;
    m_table.glGenBuffers = genNames<kSlot_glGenBuffers>;
    m_table.glGenVertexArraysOES = genNames<kSlot_glGenVertexArraysOES>;
    m_table.glGetShaderiv = getShaderiv;
    m_table.glGetShaderInfoLog = getShaderInfoLog;
    m_table.glBindAttribLocation = bindAttribLocation;
    m_table.glGetProgramiv = getProgramiv;
    m_table.glGetActiveAttrib = getActiveAttrib;
    m_table.glGetActiveUniform = getActiveUniform;
    m_table.glGetProgramInfoLog = getProgramInfoLog;
    m_table.glUniform1i = uniform1i;
    m_table.glUniform1f = uniform1f;
    m_table.glUniform2f = uniform2f;
    m_table.glUniform3f = uniform3f;
    m_table.glUniform4f = uniform4f;
    m_table.glUniform4fv = uniform4fv;
    m_table.glUniformMatrix4fv = uniformMatrix4fv;
    m_table.glGetAttribLocation = getAttribLocation;
    m_table.glGetUniformLocation = getUniformLocation;
    m_table.glBindBuffer = bindBuffer;
    m_table.glBufferData = bufferData;
    m_table.glBufferSubData = bufferSubData;
    m_table.glMapBufferOES = mapBuffer;
    m_table.glUnmapBufferOES = unmapBuffer;
    m_table.glDeleteBuffers = deleteBuffers;
    // The stencil state a new context starts with; the stencil calls below keep it up to date.
    m_integers[GL_STENCIL_WRITEMASK] = -1;
    m_integers[GL_STENCIL_FUNC] = GL_ALWAYS;
    m_integers[GL_STENCIL_REF] = 0;
    m_integers[GL_STENCIL_VALUE_MASK] = -1;
    m_integers[GL_STENCIL_FAIL] = GL_KEEP;
    m_integers[GL_STENCIL_PASS_DEPTH_FAIL] = GL_KEEP;
    m_integers[GL_STENCIL_PASS_DEPTH_PASS] = GL_KEEP;
    // Installed once the table and the starting state are complete. The installed pointer leads to
    // a member of this object, and the table it replaces is kept for the destructor to put back.
    m_previous = plat::gl::install(&m_table);
    s_active = this;
}

RecordingGL::~RecordingGL() {
    plat::gl::install(m_previous);
    s_active = nullptr;
}

// The order of adding is the index under which glGetActiveAttrib reports the attribute. The size
// is 1, as attributes are not arrays here.
void RecordingGL::addAttribute(const std::string& name, GLenum type, GLint location) {
    m_attributes.push_back({name, type, location, 1});
}

void RecordingGL::addUniform(const std::string& name, GLenum type, GLint location, GLint size) {
    m_uniforms.push_back({name, type, location, size});
}

// Forgets the declared variables but keeps the locations bound by glBindAttribLocation and the
// uniform values set so far.
void RecordingGL::clearVariables() {
    m_attributes.clear();
    m_uniforms.clear();
}

// The floats last set at this location, or an empty vector when none were. Values are kept by
// location alone, so programs that use the same location share them.
std::vector<float> RecordingGL::uniformValues(GLint location) const {
    auto found = m_uniformValues.find(location);
    return found == m_uniformValues.end() ? std::vector<float>() : found->second;
}

// Arms one error for the next call whose text starts with `prefix`. It is used up by that call,
// and arming the same prefix again before then replaces the error.
void RecordingGL::raiseErrorAfter(const std::string& prefix, GLenum error) {
    m_errorsAfter[prefix] = error;
}

// Gives the matching calls in the order they were made. The prefix is plain text: "glUniform4f"
// also finds glUniform4fv, while "glUniform4f(" does not.
std::vector<std::string> RecordingGL::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : m_calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

// Logs a call and queues at most one armed error for it. The entry points record before they do
// their work, so an error raised here stands ahead of one the call itself adds, and the call still
// takes effect.
void RecordingGL::record(std::string call) {
    for (auto it = m_errorsAfter.begin(); it != m_errorsAfter.end(); ++it) {
        if (call.compare(0, it->first.size(), it->first) == 0) {
            m_errors.push_back(it->second);
            m_errorsAfter.erase(it);
            // Erasing has made the iterator invalid, so the loop must end here.
            break;
        }
    }
    m_calls.push_back(std::move(call));
}

const GLubyte* RecordingGL::getString(GLenum name) {
    s_active->record(describe("glGetString", name));
    auto found = s_active->m_strings.find(name);
    if (found == s_active->m_strings.end()) {
        return nullptr;
    }
    // Points into the stored string, so it holds until that entry is changed or removed.
    return reinterpret_cast<const GLubyte*>(found->second.c_str());
}

void RecordingGL::getIntegerv(GLenum name, GLint* data) {
    s_active->record(describe("glGetIntegerv", name));
    // A rejected name queues an error and leaves `data` as the caller had it, whereas an unknown
    // name reads as 0 without an error.
    if (s_active->m_rejected.count(name) != 0) {
        s_active->m_errors.push_back(GL_INVALID_ENUM);
        return;
    }
    auto found = s_active->m_integers.find(name);
    *data = found == s_active->m_integers.end() ? 0 : found->second;
}

// Gives the oldest error first and removes it, so a caller that loops until GL_NO_ERROR empties
// the queue. The query is logged as well.
GLenum RecordingGL::getError() {
    s_active->record("glGetError()");
    if (s_active->m_errors.empty()) {
        return GL_NO_ERROR;
    }
    GLenum error = s_active->m_errors.front();
    s_active->m_errors.erase(s_active->m_errors.begin());
    return error;
}

void RecordingGL::enable(GLenum cap) {
    s_active->record(describe("glEnable", cap));
    s_active->m_enabled.insert(cap);
}

void RecordingGL::disable(GLenum cap) {
    s_active->record(describe("glDisable", cap));
    s_active->m_enabled.erase(cap);
}

// Keeps the box so that glGetFloatv can give it back, for code that saves and restores the
// scissor.
void RecordingGL::scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    s_active->record(describe("glScissor", x, y, w, h));
    GLint* box = s_active->m_scissorBox;
    box[0] = x;
    box[1] = y;
    box[2] = w;
    box[3] = h;
}

GLboolean RecordingGL::isEnabled(GLenum cap) {
    s_active->record(describe("glIsEnabled", cap));
    return s_active->m_enabled.count(cap) != 0 ? GL_TRUE : GL_FALSE;
}

// The scissor box fills four floats; any other name gets a single 0.
void RecordingGL::getFloatv(GLenum name, GLfloat* data) {
    s_active->record(describe("glGetFloatv", name));
    if (name == GL_SCISSOR_BOX) {
        for (int i = 0; i < 4; ++i) {
            data[i] = static_cast<GLfloat>(s_active->m_scissorBox[i]);
        }
        return;
    }
    *data = 0;
}

// Answers for the depth write mask that glDepthMask keeps; other names read as false.
void RecordingGL::getBooleanv(GLenum name, GLboolean* data) {
    s_active->record(describe("glGetBooleanv", name));
    *data = name == GL_DEPTH_WRITEMASK ? s_active->m_depthWriteMask : GL_FALSE;
}

// Stored under the names glGetIntegerv is asked for, so code that saves and restores the stencil
// state gets back what it set. Queries return signed values, so a mask of 0xFFFFFFFF is kept as
// -1, like the starting masks.
void RecordingGL::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    s_active->record(describe("glStencilFunc", func, ref, mask));
    s_active->m_integers[GL_STENCIL_FUNC] = static_cast<GLint>(func);
    s_active->m_integers[GL_STENCIL_REF] = ref;
    s_active->m_integers[GL_STENCIL_VALUE_MASK] = static_cast<GLint>(mask);
}

void RecordingGL::stencilOp(GLenum fail, GLenum depthFail, GLenum depthPass) {
    s_active->record(describe("glStencilOp", fail, depthFail, depthPass));
    s_active->m_integers[GL_STENCIL_FAIL] = static_cast<GLint>(fail);
    s_active->m_integers[GL_STENCIL_PASS_DEPTH_FAIL] = static_cast<GLint>(depthFail);
    s_active->m_integers[GL_STENCIL_PASS_DEPTH_PASS] = static_cast<GLint>(depthPass);
}

void RecordingGL::stencilMask(GLuint mask) {
    s_active->record(describe("glStencilMask", mask));
    s_active->m_integers[GL_STENCIL_WRITEMASK] = static_cast<GLint>(mask);
}

void RecordingGL::depthMask(GLboolean flag) {
    s_active->record(describe("glDepthMask", flag));
    s_active->m_depthWriteMask = flag;
}

// The name is drawn before recording so that the log can show it. It is in decimal here and in hex
// as an argument later: "glCreateProgram() = 10", then "glGetProgramiv(0xA, ...".
GLuint RecordingGL::createObject() {
    GLuint name = s_active->newName();
    s_active->record("glCreateProgram() = " + std::to_string(name));
    return name;
}

GLuint RecordingGL::createShader(GLenum type) {
    GLuint name = s_active->newName();
    s_active->record(describe("glCreateShader", type) + " = " + std::to_string(name));
    return name;
}

// The compile log decides the outcome for every shader: empty means success, any text means
// failure. The length counts the closing NUL, so "bad" gives 4, and an empty log gives 0. Other
// names leave `value` untouched.
void RecordingGL::getShaderiv(GLuint shader, GLenum name, GLint* value) {
    s_active->record(describe("glGetShaderiv", shader, name));
    const std::string& log = s_active->m_compileLog;
    if (name == GL_COMPILE_STATUS) {
        *value = log.empty() ? GL_TRUE : GL_FALSE;
    } else if (name == GL_INFO_LOG_LENGTH) {
        *value = log.empty() ? 0 : static_cast<GLint>(log.size() + 1);
    }
}

void RecordingGL::getShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log) {
    s_active->record(describe("glGetShaderInfoLog", shader, size));
    copyName(s_active->m_compileLog, size, length, log);
}

// Kept by attribute name and not by program, and in force at once, without waiting for a link.
void RecordingGL::bindAttribLocation(GLuint program, GLuint index, const GLchar* name) {
    s_active->record(describe("glBindAttribLocation", program, index, name));
    s_active->m_boundAttributes[name] = static_cast<GLint>(index);
}

// The buffer size a caller needs for the longest name, NUL included: "aPos" and "aNormal" give 8.
// No variables give 0.
GLint RecordingGL::maxNameLength(const std::vector<Variable>& list) {
    size_t longest = 0;
    for (const Variable& variable : list) {
        longest = std::max(longest, variable.name.size() + 1);
    }
    return list.empty() ? 0 : static_cast<GLint>(longest);
}

// Reports the link result by the same rule as for shaders, with m_linkLog, and counts the
// variables that were added. The program plays no part in the answer, and names not listed here
// read as 0.
void RecordingGL::getProgramiv(GLuint program, GLenum name, GLint* value) {
    s_active->record(describe("glGetProgramiv", program, name));
    switch (name) {
        case GL_LINK_STATUS:
            *value = s_active->m_linkLog.empty() ? GL_TRUE : GL_FALSE;
            break;
        case GL_INFO_LOG_LENGTH:
            *value = s_active->m_linkLog.empty() ? 0 : static_cast<GLint>(s_active->m_linkLog.size() + 1);
            break;
        case GL_ACTIVE_ATTRIBUTES:
            *value = static_cast<GLint>(s_active->m_attributes.size());
            break;
        case GL_ACTIVE_ATTRIBUTE_MAX_LENGTH:
            *value = maxNameLength(s_active->m_attributes);
            break;
        case GL_ACTIVE_UNIFORMS:
            *value = static_cast<GLint>(s_active->m_uniforms.size());
            break;
        case GL_ACTIVE_UNIFORM_MAX_LENGTH:
            *value = maxNameLength(s_active->m_uniforms);
            break;
        default:
            *value = 0;
    }
}

void RecordingGL::activeVariable(const std::vector<Variable>& list, GLuint index, GLsizei bufSize, GLsizei* length,
                                 GLint* size, GLenum* type, GLchar* name) {
    // Past the end of the list the call queues an error and leaves the caller's outputs as they
    // were.
    if (index >= list.size()) {
        s_active->m_errors.push_back(GL_INVALID_VALUE);
        return;
    }
    const Variable& variable = list[index];
    *size = variable.size;
    *type = variable.type;
    copyName(variable.name, bufSize, length, name);
}

void RecordingGL::getActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
                                  GLenum* type, GLchar* name) {
    s_active->record(describe("glGetActiveAttrib", program, index, bufSize));
    activeVariable(s_active->m_attributes, index, bufSize, length, size, type, name);
}

void RecordingGL::getActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
                                   GLenum* type, GLchar* name) {
    s_active->record(describe("glGetActiveUniform", program, index, bufSize));
    activeVariable(s_active->m_uniforms, index, bufSize, length, size, type, name);
}

void RecordingGL::getProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log) {
    s_active->record(describe("glGetProgramInfoLog", program, size));
    copyName(s_active->m_linkLog, size, length, log);
}

// Kept as a float like the other uniforms, so that uniformValues has one type for them: texture
// unit 3 reads back as {3.0}.
void RecordingGL::uniform1i(GLint location, GLint v0) {
    s_active->record(describe("glUniform1i", location, v0));
    s_active->m_uniformValues[location] = {static_cast<float>(v0)};
}

void RecordingGL::uniform1f(GLint location, GLfloat v0) {
    s_active->record(describe("glUniform1f", location, v0));
    s_active->m_uniformValues[location] = {v0};
}

void RecordingGL::uniform2f(GLint location, GLfloat v0, GLfloat v1) {
    s_active->record(describe("glUniform2f", location, v0, v1));
    s_active->m_uniformValues[location] = {v0, v1};
}

void RecordingGL::uniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) {
    s_active->record(describe("glUniform3f", location, v0, v1, v2));
    s_active->m_uniformValues[location] = {v0, v1, v2};
}

void RecordingGL::uniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    s_active->record(describe("glUniform4f", location, v0, v1, v2, v3));
    s_active->m_uniformValues[location] = {v0, v1, v2, v3};
}

// Keeps the vectors end to end, so a count of 2 stores 8 floats. A negative count is taken as 0
// and leaves an empty list.
void RecordingGL::uniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    s_active->record(describe("glUniform4fv", location, count, value));
    s_active->m_uniformValues[location].assign(value, value + 4 * std::max(count, 0));
}

// Keeps 16 floats per matrix in the order given; `transpose` is logged but does not reorder them.
void RecordingGL::uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    s_active->record(describe("glUniformMatrix4fv", location, count, transpose, value));
    s_active->m_uniformValues[location].assign(value, value + 16 * std::max(count, 0));
}

// A location bound by name wins over the one given with addAttribute. A name that was bound but
// never added still gives -1.
GLint RecordingGL::getAttribLocation(GLuint program, const GLchar* name) {
    s_active->record(describe("glGetAttribLocation", program, name));
    // Only what the program uses has a location, bound or given by the driver.
    for (const Variable& attribute : s_active->m_attributes) {
        if (attribute.name == name) {
            auto bound = s_active->m_boundAttributes.find(name);
            return bound != s_active->m_boundAttributes.end() ? bound->second : attribute.location;
        }
    }
    return -1;
}

// With "uBones[0]" added, both "uBones[0]" and "uBones" find it, but "uBones[1]" gives -1. A name
// without a bracket is compared whole, since find then returns npos and substr keeps everything.
GLint RecordingGL::getUniformLocation(GLuint program, const GLchar* name) {
    s_active->record(describe("glGetUniformLocation", program, name));
    for (const Variable& uniform : s_active->m_uniforms) {
        // An array answers to its reported name and to its base name.
        if (uniform.name == name || uniform.name.substr(0, uniform.name.find('[')) == name) {
            return uniform.location;
        }
    }
    return -1;
}

// Each target remembers its own buffer; the data calls below reach their bytes through this
// binding.
void RecordingGL::bindBuffer(GLenum target, GLuint buffer) {
    s_active->record(describe("glBindBuffer", target, buffer));
    s_active->m_boundBuffers[target] = buffer;
}

// Replaces the bytes of the bound buffer, zero-filled when `data` is null. m_lastSpecified still
// tells which buffer a target's data went to after another has been bound. The vector may move its
// storage here, so a pointer from an earlier glMapBufferOES must not be used afterwards.
void RecordingGL::bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    s_active->record(describe("glBufferData", target, size, data, usage));
    const GLuint buffer = s_active->m_boundBuffers[target];
    s_active->m_lastSpecified[target] = buffer;
    std::vector<uint8_t>& bytes = s_active->m_buffers[buffer];
    bytes.assign(static_cast<size_t>(size), 0);
    if (data != nullptr && !bytes.empty()) {
        std::memcpy(bytes.data(), data, bytes.size());
    }
}

void RecordingGL::bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    s_active->record(describe("glBufferSubData", target, offset, size, data));
    std::vector<uint8_t>& bytes = s_active->m_buffers[s_active->m_boundBuffers[target]];
    // Writes in place and never grows the buffer: 8 bytes at offset 8 of a 12-byte buffer end at
    // 16, so they queue an error and change nothing. Ending exactly at the size is allowed.
    if (offset >= 0 && size >= 0 && static_cast<size_t>(offset + size) <= bytes.size()) {
        if (size > 0) {
            std::memcpy(bytes.data() + offset, data, static_cast<size_t>(size));
        }
    } else {
        s_active->m_errors.push_back(GL_INVALID_VALUE);
    }
}

// Hands out the stored bytes themselves, so what the caller writes is in m_buffers at once and
// unmapping has nothing to copy. A buffer without data maps to null.
void* RecordingGL::mapBuffer(GLenum target, GLenum access) {
    s_active->record(describe("glMapBufferOES", target, access));
    std::vector<uint8_t>& bytes = s_active->m_buffers[s_active->m_boundBuffers[target]];
    return bytes.empty() ? nullptr : bytes.data();
}

GLboolean RecordingGL::unmapBuffer(GLenum target) {
    s_active->record(describe("glUnmapBufferOES", target));
    return GL_TRUE;
}

// Notes the names in the order deleted, as the log has just the count and "ptr". The bytes stay in
// m_buffers, so they can still be looked at.
void RecordingGL::deleteBuffers(GLsizei n, const GLuint* buffers) {
    s_active->record(describe("glDeleteBuffers", n, buffers));
    for (GLsizei i = 0; i < n; ++i) {
        s_active->m_deletedBuffers.push_back(buffers[i]);
    }
}

// Functions for drawing into framebuffers, returned to the caller and not put into the installed
// table. Lambdas without captures turn into plain function pointers; they find the recorder
// through active() at the time of the call, so one must be alive then.
plat::gl::RenderTargetFunctions RecordingGL::renderTarget() {
    plat::gl::RenderTargetFunctions rt{};
    rt.glGenFramebuffers = [](GLsizei n, GLuint* names) { recordGen("glGenFramebuffers", n, names); };
    rt.glBindFramebuffer = [](GLenum target, GLuint name) { recordCall("glBindFramebuffer", target, name); };
    rt.glDeleteFramebuffers = [](GLsizei n, const GLuint* names) { recordDeletes("glDeleteFramebuffers", n, names); };
    rt.glGenRenderbuffers = [](GLsizei n, GLuint* names) { recordGen("glGenRenderbuffers", n, names); };
    rt.glBindRenderbuffer = [](GLenum target, GLuint name) { recordCall("glBindRenderbuffer", target, name); };
    rt.glDeleteRenderbuffers = [](GLsizei n, const GLuint* names) { recordDeletes("glDeleteRenderbuffers", n, names); };
    rt.glRenderbufferStorage = [](GLenum target, GLenum format, GLsizei width, GLsizei height) {
        recordCall("glRenderbufferStorage", target, format, width, height);
    };
    rt.glRenderbufferStorageMultisample = [](GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                             GLsizei height) {
        recordCall("glRenderbufferStorageMultisample", target, samples, format, width, height);
    };
    rt.glFramebufferRenderbuffer = [](GLenum target, GLenum attachment, GLenum bufferTarget, GLuint buffer) {
        recordCall("glFramebufferRenderbuffer", target, attachment, bufferTarget, buffer);
    };
    rt.glFramebufferTexture2D = [](GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                   GLint level) {
        recordCall("glFramebufferTexture2D", target, attachment, textureTarget, texture, level);
    };
    // Reports every framebuffer as complete, whatever was attached, so callers go on to draw.
    rt.glCheckFramebufferStatus = [](GLenum target) -> GLenum {
        recordCall("glCheckFramebufferStatus", target);
        return GL_FRAMEBUFFER_COMPLETE;
    };
    rt.glGetRenderbufferParameteriv = [](GLenum target, GLenum name, GLint* value) {
        recordCall("glGetRenderbufferParameteriv", target, name);
        *value = 0;
    };
    rt.glBlitFramebuffer = [](GLint x0, GLint y0, GLint x1, GLint y1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                              GLbitfield mask, GLenum filter) {
        recordCall("glBlitFramebuffer", x0, y0, x1, y1, dx0, dy0, dx1, dy1, mask, filter);
    };
    // Logs the number of attachments but not which ones.
    rt.glDiscardFramebufferEXT = [](GLenum target, GLsizei n, const GLenum*) {
        recordCall("glDiscardFramebufferEXT", target, n);
    };
    // Leaves the caller's pixels untouched and the pointer out of the log.
    rt.glReadPixels = [](GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void*) {
        recordCall("glReadPixels", x, y, width, height, format, type);
    };
    rt.glFinish = [] { recordCall("glFinish"); };
    return rt;
}

}  // namespace support
