/*
 * Compiles a fixed table of vertex and fragment source pairs into programs and hands them out by
 * name. The first getInstance call builds the whole set by walking the table, where a row's index
 * doubles as the type number that loadDefaultGLProgram takes. The map holds one reference to each
 * program, which the destructor gives back. A lookup compiles nothing itself, so a key that is not
 * in the map gives null.
 */
#include "engine/renderer/GLProgramCache.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Shaders.h"

namespace lumo2d {

namespace {

GLProgramCache* s_sharedGLProgramCache = nullptr;

// Holds the addresses of the source pointers, not their values: the text is read when a program is
// loaded, so the table does not rely on those pointers being set up before it.
struct BuiltIn {
    const char* name;
    const char* const* vertex;
    const char* const* fragment;
};

// In type order: the type number is the index.
const BuiltIn kBuiltIns[] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &positionTextureColorVert, &positionTextureColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &positionTextureColorNoMVPVert, &positionTextureColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &positionTextureColorVert, &positionTextureColorAlphaTestFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &positionTextureColorNoMVPVert,
     &positionTextureColorAlphaTestFrag},
    {GLProgram::SHADER_NAME_POSITION_COLOR, &positionColorVert, &positionColorFrag},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &positionTextureColorNoMVPVert, &positionColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, &positionTextureVert, &positionTextureFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &positionTextureVert, &positionTextureUColorFrag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &positionTextureColorVert, &positionTextureA8ColorFrag},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, &positionUColorVert, &positionColorFrag},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &positionColorLengthTextureVert,
     &positionColorLengthTextureFrag},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &positionTextureColorVert, &labelDistanceFieldNormalFrag},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &positionTextureColorVert, &labelDistanceFieldGlowFrag},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, &positionTextureColorVert, &labelNormalFrag},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, &positionTextureColorVert, &labelOutlineFrag},
    {GLProgram::SHADER_3D_POSITION, &position3DTextureVert, &position3DColorFrag},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, &position3DTextureVert, &position3DColorTextureFrag},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, &skinPositionTextureVert, &position3DColorTextureFrag},
};

constexpr int kTypeCount = static_cast<int>(sizeof(kBuiltIns) / sizeof(kBuiltIns[0]));
// Index of the ShaderPositionLengthTextureColor row in kBuiltIns, counted from 0; adding, removing
// or moving a row above it means changing this number too.
constexpr int kTypePositionLengthTextureColor = 10;

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (s_sharedGLProgramCache == nullptr) {
        s_sharedGLProgramCache = new GLProgramCache();
        s_sharedGLProgramCache->loadDefaultGLPrograms();
    }
    return s_sharedGLProgramCache;
}

void GLProgramCache::destroyInstance() {
    if (s_sharedGLProgramCache != nullptr) {
        s_sharedGLProgramCache->release();
        s_sharedGLProgramCache = nullptr;
    }
}

GLProgramCache::~GLProgramCache() {
    for (auto& [name, program] : m_programs) {
        program->release();
    }
}

void GLProgramCache::loadDefaultGLPrograms() {
    for (int type = 0; type < kTypeCount; ++type) {
        auto* program = new GLProgram();
        loadDefaultGLProgram(program, type);
        // emplace keeps an existing entry, so calling this again builds every program anew but
        // drops each duplicate here, and pointers already handed out stay valid.
        if (!m_programs.emplace(kBuiltIns[type].name, program).second) {
            program->release();
        }
    }
}

// Types outside 0 to 17 leave the program untouched. The steps must keep this order: attribute
// bindings take effect only at the next link, and uniform locations exist only once the program is
// linked.
void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type) {
    if (type < 0 || type >= kTypeCount) {
        return;
    }
    program->initWithByteArrays(*kBuiltIns[type].vertex, *kBuiltIns[type].fragment);
    if (type == kTypePositionLengthTextureColor) {
        // Its texture coordinates are fed through attribute 2, which the linker might not choose.
        program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    program->link();
    program->updateUniforms();
}

// The caller gets no reference of its own and must retain the program to keep it past
// destroyInstance.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto found = m_programs.find(key);
    return found != m_programs.end() ? found->second : nullptr;
}

}  // namespace lumo2d
