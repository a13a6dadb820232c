/*
 * Builds the shared settings object on first use and fills its string-keyed map in two stages.
 * init stores the build facts when the object is made; gatherGPUInfo later asks GL for its texts,
 * limits and extensions. Limits and flags are kept twice, in members for the getters and in the
 * map for getValue and getInfo. After destroyInstance the next getInstance makes a new object,
 * which knows nothing of the GPU until gatherGPUInfo runs again.
 */
#include "engine/base/Configuration.h"

#include "platform/gl/GLFunctions.h"

#include <cstring>

namespace lumo2d {

namespace {

Configuration* s_sharedConfiguration = nullptr;

// GL_MAX_SAMPLES of ES 3 and the multisample extensions; an ES 2 driver may reject it.
constexpr GLenum kMaxSamples = 0x8D57;

// GL returns null when the query fails, and a std::string must not be built from null.
std::string glText(GLenum name) {
    const GLubyte* text = plat::gl::api().glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

int glInteger(GLenum name) {
    // Stays 0 when GL rejects the query, since an error leaves the output untouched.
    GLint value = 0;
    plat::gl::api().glGetIntegerv(name, &value);
    return value;
}

}  // namespace

Configuration* Configuration::getInstance() {
    if (s_sharedConfiguration == nullptr) {
        s_sharedConfiguration = new Configuration();
        s_sharedConfiguration->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (s_sharedConfiguration != nullptr) {
        s_sharedConfiguration->release();
        s_sharedConfiguration = nullptr;
    }
}

Configuration::Configuration() {
    m_valueDict.max_load_factor(1.0f);
}

bool Configuration::init() {
    m_valueDict["lumo2d.version"] = Value(engineVersion);
    m_valueDict["lumo2d.compiled_with_profiler"] = Value(false);
    m_valueDict["lumo2d.compiled_with_gl_state_cache"] = Value(true);
    m_valueDict["lumo2d.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo() {
    m_valueDict["gl.vendor"] = Value(glText(GL_VENDOR));
    m_valueDict["gl.renderer"] = Value(glText(GL_RENDERER));
    m_valueDict["gl.version"] = Value(glText(GL_VERSION));

    // Must be set before the flags below, which search this text.
    m_glExtensions = reinterpret_cast<const char*>(plat::gl::api().glGetString(GL_EXTENSIONS));

    m_maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    m_valueDict["gl.max_texture_size"] = Value(m_maxTextureSize);
    m_maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    m_valueDict["gl.max_texture_units"] = Value(m_maxTextureUnits);
    m_maxSamplesAllowed = glInteger(kMaxSamples);
    m_valueDict["gl.max_samples_allowed"] = Value(m_maxSamplesAllowed);
    // A rejected GL_MAX_SAMPLES leaves GL_INVALID_ENUM behind; later checks must not see it.
    plat::gl::drainErrors();

    m_supportsETC1 = storeExtensionFlag("gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture");
    m_supportsS3TC = storeExtensionFlag("gl.supports_S3TC", "GL_EXT_texture_compression_s3tc");
    m_supportsATITC = storeExtensionFlag("gl.supports_ATITC", "GL_AMD_compressed_ATC_texture");
    m_supportsPVRTC = storeExtensionFlag("gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc");
    // Set without looking up an extension.
    m_supportsNPOT = true;
    m_valueDict["gl.supports_NPOT"] = Value(m_supportsNPOT);
    m_supportsBGRA8888 = storeExtensionFlag("gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888");
    m_supportsDiscardFramebuffer = storeExtensionFlag("gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer");
    // The name has no prefix, so GL_OES_vertex_array_object matches, as does the same name under
    // another prefix.
    m_supportsShareableVAO = storeExtensionFlag("gl.supports_vertex_array_object", "vertex_array_object");
}

bool Configuration::checkForGLExtension(const std::string& searchName) const {
    // Without gathered text the answer is false. A name that begins a longer one also matches, as
    // the search knows no word ends.
    return m_glExtensions != nullptr && std::strstr(m_glExtensions, searchName.c_str()) != nullptr;
}

bool Configuration::storeExtensionFlag(const char* key, const char* extension) {
    bool supported = checkForGLExtension(extension);
    m_valueDict[key] = Value(supported);
    return supported;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto found = m_valueDict.find(key);
    // The default comes back by reference, so a result that refers to a temporary default must not
    // be kept past the full expression.
    return found != m_valueDict.end() ? found->second : defaultValue;
}

std::string Configuration::getInfo() const {
    return Value(m_valueDict).getDescription();
}

}  // namespace lumo2d
