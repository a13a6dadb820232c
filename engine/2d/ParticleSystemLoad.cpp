// Emitters from description files: the settings, then the texture by name or from inline data.

#include "engine/2d/ParticleSystem.h"
#include "engine/base/Base64.h"
#include "engine/base/Director.h"
#include "engine/base/ZipUtils.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace lumo2d {

namespace {

// Falls back to the shared Value::Null for an absent key, so a missing setting is read by the same
// asFloat, asInt or asString call. The reference may point into the map and must not outlive it.
const Value& particleEntry(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it != dictionary.end() ? it->second : Value::Null;
}

float particleFloat(const ValueMap& dictionary, const char* key) {
    return particleEntry(dictionary, key).asFloat();
}

int particleInt(const ValueMap& dictionary, const char* key) {
    return particleEntry(dictionary, key).asInt();
}

// A float converted to an unsigned factor; one that no unsigned holds reads 0.
GLenum particleFloatFactor(const Value& value) {
    // C++ leaves the cast undefined for a float outside the target's range, so the bounds (the
    // upper one is 2^32) are tested first. NaN fails both comparisons and also gives 0; 770.0
    // gives 770.
    const float f = value.asFloat();
    return f >= 0.0f && f < 4294967296.0f ? static_cast<GLenum>(f) : 0;
}

// A name that would reach outside the folders it is looked up in.
bool particleNameLeaves(const std::string& name) {
    if (!name.empty() && name.front() == '/') {
        return true;
    }
    // Compares whole segments between slashes, so "a..b" passes while "a/../b" is caught: its
    // second segment runs from 2 to 4 and equals "..". An empty name has one empty segment and
    // returns false.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The texture name relative to the description's folder.
std::string particleTextureName(const std::string& name, const std::string& dirname) {
    // With dirname "fx/", both "fire.png" and "img/fire.png" become "fx/fire.png". A name with a
    // folder is kept only when everything up to its last slash equals a non-empty dirname, so
    // "fx/sub/a.png" becomes "fx/a.png". An empty name stays empty, which makes loadTexture skip
    // the lookup.
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        if (!dirname.empty() && name.compare(0, slash + 1, dirname) != 0) {
            return dirname + name.substr(slash + 1);
        }
        return name;
    }
    return !dirname.empty() && !name.empty() ? dirname + name : name;
}

// Releases with std::free, not delete[], the raw buffers that base64Decode and inflateMemory hand
// back through their out parameters.
struct ParticleFreeDeleter {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using ParticleBytes = std::unique_ptr<unsigned char, ParticleFreeDeleter>;

}  // namespace

// Reading uses the resolved full path, but the texture folder is cut from the path as the caller
// gave it: "fx/fire.plist" has its last slash at 2 and gives "fx/". A bare file name gives an
// empty folder, which leaves the texture name unprefixed.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    m_plistFile = files->fullPathForFilename(plistFile);
    const ValueMap dictionary = files->getValueMapFromFile(m_plistFile);
    const size_t slash = plistFile.rfind('/');
    const std::string dirname = slash != std::string::npos ? plistFile.substr(0, slash + 1) : std::string();
    return initWithDictionary(dictionary, dirname);
}

// The pool comes first because later steps need it: the emission rate uses m_totalParticles, and
// setting a texture in ParticleSystemQuad writes coordinates into the allocated quads.
// initWithTotalParticles is virtual, so that subclass also builds its arrays and buffers here. A
// failure further down returns false with the settings read so far already stored.
bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& dirname) {
    const int maxParticles = particleInt(dictionary, "maxParticles");
    if (maxParticles < 0 || !initWithTotalParticles(maxParticles)) {
        return false;
    }
    m_configName = particleEntry(dictionary, "configName").asString();
    const bool fromEditor = !m_configName.empty();

    m_angle = particleFloat(dictionary, "angle");
    m_angleVar = particleFloat(dictionary, "angleVariance");
    m_duration = particleFloat(dictionary, "duration");

    const Value& blendSource = particleEntry(dictionary, "blendFuncSource");
    m_blendFunc.src = fromEditor ? particleFloatFactor(blendSource) : static_cast<GLenum>(blendSource.asInt());
    m_blendFunc.dst = static_cast<GLenum>(particleInt(dictionary, "blendFuncDestination"));

    m_startColor = Color4F(particleFloat(dictionary, "startColorRed"), particleFloat(dictionary, "startColorGreen"),
                           particleFloat(dictionary, "startColorBlue"), particleFloat(dictionary, "startColorAlpha"));
    m_startColorVar = Color4F(
        particleFloat(dictionary, "startColorVarianceRed"), particleFloat(dictionary, "startColorVarianceGreen"),
        particleFloat(dictionary, "startColorVarianceBlue"), particleFloat(dictionary, "startColorVarianceAlpha"));
    m_endColor = Color4F(particleFloat(dictionary, "finishColorRed"), particleFloat(dictionary, "finishColorGreen"),
                         particleFloat(dictionary, "finishColorBlue"), particleFloat(dictionary, "finishColorAlpha"));
    m_endColorVar = Color4F(
        particleFloat(dictionary, "finishColorVarianceRed"), particleFloat(dictionary, "finishColorVarianceGreen"),
        particleFloat(dictionary, "finishColorVarianceBlue"), particleFloat(dictionary, "finishColorVarianceAlpha"));

    m_startSize = particleFloat(dictionary, "startParticleSize");
    m_startSizeVar = particleFloat(dictionary, "startParticleSizeVariance");
    m_endSize = particleFloat(dictionary, "finishParticleSize");
    m_endSizeVar = particleFloat(dictionary, "finishParticleSizeVariance");

    // The source position moves the node itself; m_sourcePosition is not touched.
    setPosition(particleFloat(dictionary, "sourcePositionx"), particleFloat(dictionary, "sourcePositiony"));
    m_posVar = Vec2(particleFloat(dictionary, "sourcePositionVariancex"),
                    particleFloat(dictionary, "sourcePositionVariancey"));

    m_startSpin = particleFloat(dictionary, "rotationStart");
    m_startSpinVar = particleFloat(dictionary, "rotationStartVariance");
    m_endSpin = particleFloat(dictionary, "rotationEnd");
    m_endSpinVar = particleFloat(dictionary, "rotationEndVariance");

    const int emitterType = particleInt(dictionary, "emitterType");
    if (emitterType == static_cast<int>(Mode::GRAVITY)) {
        m_emitterMode = Mode::GRAVITY;
        m_modeA.gravity = Vec2(particleFloat(dictionary, "gravityx"), particleFloat(dictionary, "gravityy"));
        m_modeA.speed = particleFloat(dictionary, "speed");
        m_modeA.speedVar = particleFloat(dictionary, "speedVariance");
        m_modeA.radialAccel = particleFloat(dictionary, "radialAcceleration");
        m_modeA.radialAccelVar = particleFloat(dictionary, "radialAccelVariance");
        m_modeA.tangentialAccel = particleFloat(dictionary, "tangentialAcceleration");
        m_modeA.tangentialAccelVar = particleFloat(dictionary, "tangentialAccelVariance");
        m_modeA.rotationIsDir = particleEntry(dictionary, "rotationIsDir").asBool();
    } else if (emitterType == static_cast<int>(Mode::RADIUS)) {
        m_emitterMode = Mode::RADIUS;
        // The editor writes whole numbers here.
        auto editorNumber = [&](const char* key) {
            return fromEditor ? static_cast<float>(particleInt(dictionary, key)) : particleFloat(dictionary, key);
        };
        // Particles start at the file's maximum radius and end at its minimum. The variances are
        // read as floats whether or not configName is set.
        m_modeB.startRadius = editorNumber("maxRadius");
        m_modeB.startRadiusVar = particleFloat(dictionary, "maxRadiusVariance");
        m_modeB.endRadius = editorNumber("minRadius");
        m_modeB.endRadiusVar = particleFloat(dictionary, "minRadiusVariance");
        m_modeB.rotatePerSecond = editorNumber("rotatePerSecond");
        m_modeB.rotatePerSecondVar = particleFloat(dictionary, "rotatePerSecondVariance");
    } else {
        return false;
    }

    m_life = particleFloat(dictionary, "particleLifespan");
    m_lifeVar = particleFloat(dictionary, "particleLifespanVariance");
    // Spreads one full pool over one mean lifetime: 200 particles living 2 seconds give 100 births
    // per second. m_totalParticles is used rather than maxParticles because a subclass may have
    // clamped the count.
    m_emissionRate = static_cast<float>(m_totalParticles) / m_life;

    const Value& flipped = particleEntry(dictionary, "yCoordFlipped");
    // Absence is tested by type because asInt alone could not tell a missing key from a stored 0,
    // which is kept.
    m_yCoordFlipped = flipped.getType() == Value::Type::NONE ? 1 : flipped.asInt();

    m_opacityModifyRGB = false;
    return loadTexture(dictionary, dirname);
}

// Tries the named texture first, then the inline image. Having neither, or an empty inline string,
// still counts as success and sets no texture.
bool ParticleSystem::loadTexture(const ValueMap& dictionary, const std::string& dirname) {
    std::string name = particleEntry(dictionary, "textureFileName").asString();
    if (particleNameLeaves(name)) {
        name.clear();
    }
    name = particleTextureName(name, dirname);

    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!name.empty()) {
        FileUtils* files = FileUtils::getInstance();
        // A failed lookup is not fatal, since inline data may follow, so notification is silenced
        // for this one call and then put back to its previous setting.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        Texture2D* texture = cache->addImage(name);
        files->setPopupNotify(notify);
        if (texture != nullptr) {
            setTexture(texture);
            return true;
        }
    }

    auto inline_ = dictionary.find("textureImageData");
    if (inline_ == dictionary.end()) {
        return true;
    }
    const std::string text = inline_->second.asString();
    if (text.empty()) {
        return true;
    }
    // base64Decode takes an unsigned int length, so a longer string would be cut by the cast
    // below.
    if (text.size() > UINT_MAX) {
        return false;
    }
    unsigned char* decoded = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<unsigned int>(text.size()), &decoded);
    // Ownership is taken before the length is checked, so a buffer returned along with a failing
    // length is freed too.
    ParticleBytes base64Bytes(decoded);
    if (decodedLength <= 0) {
        return false;
    }
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength = ZipUtils::inflateMemory(decoded, decodedLength, &inflated);
    ParticleBytes imageBytes(inflated);
    if (inflatedLength <= 0 || inflated == nullptr) {
        return false;
    }
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageData(inflated, inflatedLength)) {
        texture = cache->addImage(image, name);
    }
    // Gives up the reference held since new; from here on only the texture is needed.
    image->release();
    if (texture == nullptr) {
        return false;
    }
    setTexture(texture);
    return true;
}

}  // namespace lumo2d
