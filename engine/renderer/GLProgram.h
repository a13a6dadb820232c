#pragma once
// One linked OpenGL ES 2 program. Each source gets the precision line and the header of built-in
// uniforms in front of it; the standard attribute names are bound to fixed locations before the
// link; the active attributes and user uniforms (names not starting with "LM_") are recorded by
// name. Uniform setters remember the last bytes sent to each location and skip unchanged values.
// Order for a new program: initWithByteArrays, optionally bindAttribLocation, link, updateUniforms.
// A program that fails to compile or link is still usable: its locations are -1 and it draws
// nothing. Main thread only.

#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "platform/gl/GLFunctions.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace lumo2d {

struct Uniform {
    GLint location;
    GLint size;
    GLenum type;
    std::string name;  // an array under its base name
};

struct VertexAttrib {
    GLuint index;
    GLint size;
    GLenum type;
    std::string name;
};

struct UniformCacheEntry;

class GLProgram : public Ref {
public:
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_MAX,
    };

    enum {
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
        "ShaderPositionTextureColorAlphaTest_NoMV";
    static constexpr const char* SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
    static constexpr const char* SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
    static constexpr const char* SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
    static constexpr const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
    static constexpr const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
    static constexpr const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
    static constexpr const char* SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
    static constexpr const char* SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
    static constexpr const char* SHADER_3D_POSITION = "Shader3DPosition";
    static constexpr const char* SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
    static constexpr const char* SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";

    static constexpr const char* UNIFORM_NAME_P_MATRIX = "LM_PMatrix";
    static constexpr const char* UNIFORM_NAME_MV_MATRIX = "LM_MVMatrix";
    static constexpr const char* UNIFORM_NAME_MVP_MATRIX = "LM_MVPMatrix";
    static constexpr const char* UNIFORM_NAME_TIME = "LM_Time";
    static constexpr const char* UNIFORM_NAME_SIN_TIME = "LM_SinTime";
    static constexpr const char* UNIFORM_NAME_COS_TIME = "LM_CosTime";
    static constexpr const char* UNIFORM_NAME_RANDOM01 = "LM_Random01";
    static constexpr const char* UNIFORM_NAME_SAMPLER0 = "LM_Texture0";
    static constexpr const char* UNIFORM_NAME_SAMPLER1 = "LM_Texture1";
    static constexpr const char* UNIFORM_NAME_SAMPLER2 = "LM_Texture2";
    static constexpr const char* UNIFORM_NAME_SAMPLER3 = "LM_Texture3";
    static constexpr const char* UNIFORM_NAME_ALPHA_TEST_VALUE = "LM_alpha_value";

    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    static constexpr const char* ATTRIBUTE_NAME_NORMAL = "a_normal";
    static constexpr const char* ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
    static constexpr const char* ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

    // The preamble given to GL in front of every source, as its own strings.
    static constexpr const char* VERTEX_PRECISION = "precision highp float;\n";
    static constexpr const char* FRAGMENT_PRECISION = "precision mediump float;\n";
    static const char* const SHADER_UNIFORMS;

    GLProgram();
    ~GLProgram() override;

    // Either source may be null; false when a given source does not compile (the info log goes
    // to the engine log).
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    // Always true: the link status is not read (its info log goes to the engine log).
    bool link();
    void updateUniforms();
    void use();

    GLuint getProgram() const { return m_program; }
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    GLint getUniformLocation(const char* name) const;
    void bindAttribLocation(const char* attributeName, GLuint index) const;
    GLint getBuiltInUniformLocation(int uniform) const { return m_builtInUniforms[uniform]; }
    std::unordered_map<std::string, Uniform>& userUniforms() { return m_userUniforms; }
    std::unordered_map<std::string, VertexAttrib>& vertexAttribs() { return m_vertexAttribs; }

    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);

    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    virtual std::string getDescription() const;

private:
    struct Flags {
        bool usesTime = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesP = false;
        bool usesRandom = false;
    };

    bool compileShader(GLuint* shader, GLenum type, const char* source);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    // Calls visit(index, max name length, name buffer of that length + 1) for each active
    // attribute or uniform.
    template <typename Visit>
    void forEachActive(GLenum countName, GLenum lengthName, Visit visit) const;
    // True when `bytes` differ from what was last sent to `location` (and remembers them).
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);
    void clearHashUniforms();

    GLuint m_program = 0;
    GLuint m_vertShader = 0;
    GLuint m_fragShader = 0;
    GLint m_builtInUniforms[UNIFORM_MAX];
    UniformCacheEntry* m_hashForUniforms = nullptr;  // uthash table by location
    Flags m_flags;
    std::unordered_map<std::string, Uniform> m_userUniforms;
    std::unordered_map<std::string, VertexAttrib> m_vertexAttribs;
};

}  // namespace lumo2d
