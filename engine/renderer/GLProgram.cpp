/*
 * Builds a GL program from shader sources and feeds its uniforms, skipping sends that would change
 * nothing. The working order is initWithByteArrays, extra attribute bindings, link, then
 * updateUniforms, which looks up the built-in uniforms and notes which groups the shader uses.
 * When drawing, use() comes first and setUniformsForBuiltins fills the noted ones from the
 * Director. The uniform setters pass through updateUniformLocation, whose table of last sent
 * bytes, keyed by location, decides whether GL is called.
 */
#include "engine/renderer/GLProgram.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/GLStateCache.h"

#include <uthash.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lumo2d {

// The bytes last sent to one uniform location. A value of another length replaces the block.
struct UniformCacheEntry {
    // The hash key; the integer uthash macros used below need an int-sized field.
    GLint location;
    size_t size;
    // Heap block owned by the entry and freed with it in clearHashUniforms.
    void* value;
    // uthash's links; its short macros expect the member to be called hh.
    UT_hash_handle hh;
};

// compileShader puts these declarations ahead of both shader sources, so shaders use them without
// declaring them. Those a shader leaves unused are not active after linking and report location
// -1, which is what updateUniforms relies on.
const char* const GLProgram::SHADER_UNIFORMS =
    "uniform mat4 LM_PMatrix;\n"
    "uniform mat4 LM_MVMatrix;\n"
    "uniform mat4 LM_MVPMatrix;\n"
    "uniform vec4 LM_Time;\n"
    "uniform vec4 LM_SinTime;\n"
    "uniform vec4 LM_CosTime;\n"
    "uniform vec4 LM_Random01;\n"
    "uniform sampler2D LM_Texture0;\n"
    "uniform sampler2D LM_Texture1;\n"
    "uniform sampler2D LM_Texture2;\n"
    "uniform sampler2D LM_Texture3;\n"
    "//LM INCLUDES END\n\n";

namespace {

// The order must match the UNIFORM_ constants: updateUniforms stores the location of name i in
// slot i, and the slots are read back by constant.
constexpr const char* kBuiltInUniformNames[GLProgram::UNIFORM_MAX] = {
    GLProgram::UNIFORM_NAME_P_MATRIX, GLProgram::UNIFORM_NAME_MV_MATRIX, GLProgram::UNIFORM_NAME_MVP_MATRIX,
    GLProgram::UNIFORM_NAME_TIME,     GLProgram::UNIFORM_NAME_SIN_TIME,  GLProgram::UNIFORM_NAME_COS_TIME,
    GLProgram::UNIFORM_NAME_RANDOM01, GLProgram::UNIFORM_NAME_SAMPLER0,  GLProgram::UNIFORM_NAME_SAMPLER1,
    GLProgram::UNIFORM_NAME_SAMPLER2, GLProgram::UNIFORM_NAME_SAMPLER3,
};

// Two to the power -31: rand() in [0, 1].
constexpr float kRandomScale = 4.656613e-10f;

// The getters are parameters because shaders and programs have separate GL calls of the same
// shape. The spare byte keeps the text terminated, and an object without a log gives an empty
// string.
template <typename GetLength, typename GetLog>
std::string infoLog(GLuint object, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) {
        return std::string();
    }
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, '\0');
    getLog(object, length, nullptr, text.data());
    return text.data();
}

}  // namespace

GLProgram::GLProgram() {
    for (GLint& location : m_builtInUniforms) {
        // Zero is a valid location, so -1 marks absence; updateUniformLocation turns negative
        // locations away.
        location = -1;
    }
}

GLProgram::~GLProgram() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // A shader handle is still set here only if link() has not run since it was created, as link()
    // deletes both and zeroes them.
    if (m_vertShader != 0) {
        gl.glDeleteShader(m_vertShader);
    }
    if (m_fragShader != 0) {
        gl.glDeleteShader(m_fragShader);
    }
    m_vertShader = m_fragShader = 0;
    if (m_program != 0) {
        GL::deleteProgram(m_program);
    }
    clearHashUniforms();
}

void GLProgram::clearHashUniforms() {
    UniformCacheEntry* entry = nullptr;
    UniformCacheEntry* next = nullptr;
    // HASH_ITER fetches the next entry before the body runs, which is what allows freeing the
    // current one. HASH_DEL must come before the frees because it reads the links stored inside
    // the entry.
    HASH_ITER(hh, m_hashForUniforms, entry, next) {
        HASH_DEL(m_hashForUniforms, entry);
        std::free(entry->value);
        std::free(entry);
    }
}

// Either source may be null, and that stage is then left out. On failure the program and the
// shaders created so far stay in the members for the destructor to release.
bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_program = gl.glCreateProgram();
    m_vertShader = m_fragShader = 0;
    if (vShaderByteArray != nullptr && !compileShader(&m_vertShader, GL_VERTEX_SHADER, vShaderByteArray)) {
        return false;
    }
    if (fShaderByteArray != nullptr && !compileShader(&m_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray)) {
        return false;
    }
    if (m_vertShader != 0) {
        gl.glAttachShader(m_program, m_vertShader);
    }
    if (m_fragShader != 0) {
        gl.glAttachShader(m_program, m_fragShader);
    }
    // Remembered values belong to one program's locations. A fresh program starts with its own
    // defaults, so an old entry could suppress a send that is needed.
    clearHashUniforms();
    return true;
}

// Compiles the precision text, the built-in declarations and the source as one string sequence. A
// #version line in the source would therefore come too late, since GLSL wants it ahead of other
// code. The handle is stored before compiling, so a failed shader is still released by the
// destructor.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    if (source == nullptr) {
        return false;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? VERTEX_PRECISION : FRAGMENT_PRECISION,
        SHADER_UNIFORMS,
        source,
    };
    *shader = gl.glCreateShader(type);
    // The null length array tells GL that the three strings end at their terminators.
    gl.glShaderSource(*shader, 3, sources, nullptr);
    gl.glCompileShader(*shader);
    GLint status = 0;
    gl.glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) {
        return true;
    }
    log("ERROR: Failed to compile shader:\n%s", infoLog(*shader, gl.glGetShaderiv, gl.glGetShaderInfoLog).c_str());
    return false;
}

// Takes effect at the next link, so calls made after link() don't change the linked program.
void GLProgram::bindAttribLocation(const char* attributeName, GLuint index) const {
    plat::gl::api().glBindAttribLocation(m_program, index, attributeName);
}

// Gives the standard attributes the same index in each program linked here. GL accepts names the
// shader doesn't have, so no check is needed.
void GLProgram::bindPredefinedVertexAttribs() {
    static const struct {
        const char* name;
        GLuint index;
    } kAttributes[] = {
        {ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION},
        {ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR},
        {ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD},
        {ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL},
    };
    for (const auto& attribute : kAttributes) {
        bindAttribLocation(attribute.name, attribute.index);
    }
}

bool GLProgram::link() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    // Must precede glLinkProgram, which is when attribute bindings are applied.
    bindPredefinedVertexAttribs();
    gl.glLinkProgram(m_program);
    GLint status = GL_TRUE;
    gl.glGetProgramiv(m_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        log("ERROR: Failed to link program %u:\n%s", m_program,
            infoLog(m_program, gl.glGetProgramiv, gl.glGetProgramInfoLog).c_str());
    }
    parseVertexAttribs();
    parseUniforms();
    // The linked program keeps its own executable, so the shader objects can go. Zeroing the
    // handles stops the destructor from deleting them again.
    if (m_vertShader != 0) {
        gl.glDeleteShader(m_vertShader);
    }
    if (m_fragShader != 0) {
        gl.glDeleteShader(m_fragShader);
    }
    m_vertShader = m_fragShader = 0;
    return true;
}

void GLProgram::parseVertexAttribs() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_vertexAttribs.clear();
    forEachActive(GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH,
                  [&](GLuint index, GLsizei length, GLchar* name) {
                      VertexAttrib attribute{0, 0, 0, std::string()};
                      gl.glGetActiveAttrib(m_program, index, length, nullptr, &attribute.size, &attribute.type, name);
                      name[length] = '\0';
                      attribute.name = name;
                      // The index used for enumeration is not the attribute's location, so the
                      // location is asked for by name.
                      attribute.index = static_cast<GLuint>(gl.glGetAttribLocation(m_program, name));
                      m_vertexAttribs[attribute.name] = attribute;
                  });
}

// Calls visit once per active attribute or uniform, or not at all if GL reports none. The name
// buffer is shared between calls, so a visitor must copy what it keeps. It holds one byte more
// than the length passed, which is why visitors may write name[length].
template <typename Visit>
void GLProgram::forEachActive(GLenum countName, GLenum lengthName, Visit visit) const {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    GLint count = 0;
    gl.glGetProgramiv(m_program, countName, &count);
    if (count <= 0) {
        return;
    }
    GLint length = 0;
    gl.glGetProgramiv(m_program, lengthName, &length);
    if (length <= 0) {
        return;
    }
    std::vector<GLchar> name(static_cast<size_t>(length) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        // Leaves an empty name, not the previous one, if the visitor's query writes nothing.
        name[0] = '\0';
        visit(static_cast<GLuint>(i), length, name.data());
    }
}

void GLProgram::parseUniforms() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    m_userUniforms.clear();
    forEachActive(GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH, [&](GLuint index, GLsizei length, GLchar* name) {
        Uniform uniform{-1, 0, 0, std::string()};
        gl.glGetActiveUniform(m_program, index, length, nullptr, &uniform.size, &uniform.type, name);
        name[length] = '\0';
        // Built-ins are located by updateUniforms instead, so getUniform finds no name that starts
        // with LM_.
        if (std::strncmp(name, "LM_", 3) == 0) {
            return;
        }
        // GL reports an array by its first element, so a four-element "lights[0]" is stored as
        // "lights". Cutting at the last bracket keeps earlier ones: "s[1].v[0]" becomes "s[1].v".
        if (uniform.size > 1 && length > 3) {
            if (char* bracket = std::strrchr(name, '[')) {
                *bracket = '\0';
            }
        }
        uniform.name = name;
        uniform.location = gl.glGetUniformLocation(m_program, name);
        m_userUniforms[uniform.name] = uniform;
    });
}

// Returns null for an unknown name. The pointer leads into m_userUniforms, which parseUniforms
// clears, so it must not be kept across another link().
Uniform* GLProgram::getUniform(const std::string& name) {
    auto found = m_userUniforms.find(name);
    return found != m_userUniforms.end() ? &found->second : nullptr;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) {
    auto found = m_vertexAttribs.find(name);
    return found != m_vertexAttribs.end() ? &found->second : nullptr;
}

GLint GLProgram::getUniformLocation(const char* name) const {
    return plat::gl::api().glGetUniformLocation(m_program, name);
}

// Needs a linked program, as locations are settled by linking. It leaves this program in use.
void GLProgram::updateUniforms() {
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        m_builtInUniforms[i] = getUniformLocation(kBuiltInUniformNames[i]);
    }
    m_flags.usesP = m_builtInUniforms[UNIFORM_P_MATRIX] != -1;
    m_flags.usesMV = m_builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    m_flags.usesMVP = m_builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    // One flag covers the three time vectors; those the shader lacks keep location -1 and are
    // dropped when set.
    m_flags.usesTime = m_builtInUniforms[UNIFORM_TIME] != -1 || m_builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                       m_builtInUniforms[UNIFORM_COS_TIME] != -1;
    m_flags.usesRandom = m_builtInUniforms[UNIFORM_RANDOM01] != -1;

    // The sampler values below go to the program in use, so it must be this one.
    use();
    for (int unit = 0; unit < 4; ++unit) {
        // Sampler n reads texture unit n. The four sampler constants must be consecutive for this
        // sum to hold.
        GLint location = m_builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) {
            setUniformLocationWith1i(location, unit);
        }
    }
}

void GLProgram::use() {
    GL::useProgram(m_program);
}

bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes) {
    if (location < 0) {
        return false;
    }
    UniformCacheEntry* entry = nullptr;
    HASH_FIND_INT(m_hashForUniforms, &location, entry);
    if (entry != nullptr) {
        if (entry->size == bytes) {
            if (std::memcmp(entry->value, data, bytes) == 0) {
                return false;
            }
        } else {
            // The length changes when an array uniform is sent with another count, such as 2 vec4s
            // (32 bytes) and then 3 (48).
            void* value = std::realloc(entry->value, bytes);
            if (value == nullptr) {
                std::exit(-1);
            }
            entry->value = value;
            entry->size = bytes;
        }
        std::memcpy(entry->value, data, bytes);
        return true;
    }
    entry = static_cast<UniformCacheEntry*>(std::calloc(1, sizeof(UniformCacheEntry)));
    void* value = std::malloc(bytes);
    if (entry == nullptr || value == nullptr) {
        std::exit(-1);
    }
    std::memcpy(value, data, bytes);
    entry->location = location;
    entry->size = bytes;
    entry->value = value;
    // The macro hashes entry->location, so that field must be filled in before this line.
    HASH_ADD_INT(m_hashForUniforms, location, entry);
    return true;
}

// As with the other setters, this program must be in use: the value is recorded as sent here, but
// GL gives it to the current program. If that were another one, later calls with the same value
// would be skipped and this program would never get it.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        plat::gl::api().glUniform1i(location, i1);
    }
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        plat::gl::api().glUniform1f(location, f1);
    }
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        plat::gl::api().glUniform2f(location, f1, f2);
    }
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        plat::gl::api().glUniform3f(location, f1, f2, f3);
    }
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        plat::gl::api().glUniform4f(location, f1, f2, f3, f4);
    }
}

// The count is in vec4s, not floats: 3 compares and sends 12 floats.
void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays) {
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays)) {
        plat::gl::api().glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

// GL_FALSE means no transposing, so each group of 16 floats must already be in column-major order.
void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * numberOfMatrices)) {
        plat::gl::api().glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

// Uses the Director's model-view matrix; callers that stored their own, such as BatchCommand, use
// the other overload.
void GLProgram::setUniformsForBuiltins() {
    Mat4 modelView = Director::getInstance()->getMatrix(Director::MatrixStackType::MODELVIEW);
    setUniformsForBuiltins(modelView);
}

// The program must be in use and updateUniforms must have run, since the flags and locations come
// from there. The projection is read from the Director at the time of the call, so it is not part
// of what a caller records.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView) {
    Director* director = Director::getInstance();
    Mat4 projection = director->getMatrix(Director::MatrixStackType::PROJECTION);
    if (m_flags.usesP) {
        setUniformLocationWithMatrix4fv(m_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (m_flags.usesMV) {
        setUniformLocationWithMatrix4fv(m_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (m_flags.usesMVP) {
        Mat4 modelViewProjection = projection;
        modelViewProjection.multiply(modelView);
        setUniformLocationWithMatrix4fv(m_builtInUniforms[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }
    if (m_flags.usesTime) {
        // Time follows the frame count, not a clock. After 120 frames at an interval of 1/60 it is
        // 2, and LM_Time becomes (0.2, 2, 4, 8).
        float time = static_cast<float>(director->getTotalFrames() * director->getAnimationInterval());
        setUniformLocationWith4f(m_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time + time, time * 4);
        setUniformLocationWith4f(m_builtInUniforms[UNIFORM_SIN_TIME], time * 0.125f, time * 0.25f, time * 0.5f,
                                 std::sin(time));
        setUniformLocationWith4f(m_builtInUniforms[UNIFORM_COS_TIME], time * 0.125f, time * 0.25f, time * 0.5f,
                                 std::cos(time));
    }
    if (m_flags.usesRandom) {
        // Drawn anew on each call, so two draws in one frame can get different values. Shaders
        // without LM_Random01 use up no rand() values.
        float x = static_cast<float>(std::rand()) * kRandomScale;
        float y = static_cast<float>(std::rand()) * kRandomScale;
        float z = static_cast<float>(std::rand()) * kRandomScale;
        float w = static_cast<float>(std::rand()) * kRandomScale;
        setUniformLocationWith4f(m_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

// After link() both shader numbers print as 0, because the handles have been cleared.
std::string GLProgram::getDescription() const {
    return formatString("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                        reinterpret_cast<size_t>(this), static_cast<int>(m_program), static_cast<int>(m_vertShader),
                        static_cast<int>(m_fragShader));
}

}  // namespace lumo2d
