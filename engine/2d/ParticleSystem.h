#pragma once
// An emitter: a fixed pool of particles born at the emission rate, moved each frame by gravity or
// around the emitter, fading colour, size and spin over their lives. Live particles stay packed at
// the front of the pool; each is handed with its final position to updateQuadWithParticle, which a
// drawing subclass fills. Emitters are described by property lists. Randomness comes from rand(),
// drawn in a fixed order per birth, so a seeded srand gives the same particles. Main thread only.

#include "engine/2d/Node.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/base/Color.h"
#include "engine/base/Value.h"

#include <cstdint>
#include <string>

namespace lumo2d {

class ParticleBatchNode;  // the batching mode, which nothing here uses
class Texture2D;

// One particle of the pool; a dead one's slot is refilled by copying the last live record whole.
struct Particle {
    Vec2 pos;       // relative to the reference point at birth
    Vec2 startPos;  // the reference point at birth
    Color4F color;
    Color4F deltaColor;  // per second
    float size = 0.0f;
    float deltaSize = 0.0f;
    float rotation = 0.0f;  // degrees
    float deltaRotation = 0.0f;
    float timeToLive = 0.0f;  // seconds
    uint32_t atlasIndex = 0;
    struct {
        Vec2 dir;  // units per second
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
    } modeA;  // gravity mode
    struct {
        float angle = 0.0f;             // radians
        float degreesPerSecond = 0.0f;  // holds radians per second
        float radius = 0.0f;
        float deltaRadius = 0.0f;
    } modeB;  // radius mode
};

class ParticleSystem : public Node, public TextureProtocol {
public:
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;

    ~ParticleSystem() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setOpacityModifyRGB(bool modify) override { m_opacityModifyRGB = modify; }
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
    bool init() override;

    virtual void updateQuadWithParticle(Particle* particle, const Vec2& newPosition);
    virtual void postStep() {}
    virtual void updateWithNoTime();
    virtual bool isAutoRemoveOnFinish() const { return m_isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { m_isAutoRemoveOnFinish = value; }

    virtual const Vec2& getGravity() const { return m_modeA.gravity; }
    virtual void setGravity(const Vec2& gravity) { m_modeA.gravity = gravity; }
    virtual float getSpeed() const { return m_modeA.speed; }
    virtual void setSpeed(float speed) { m_modeA.speed = speed; }
    virtual float getSpeedVar() const { return m_modeA.speedVar; }
    virtual void setSpeedVar(float speed) { m_modeA.speedVar = speed; }
    virtual float getTangentialAccel() const { return m_modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { m_modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return m_modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { m_modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return m_modeA.radialAccel; }
    virtual void setRadialAccel(float t) { m_modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return m_modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { m_modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return m_modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { m_modeA.rotationIsDir = t; }
    virtual float getStartRadius() const { return m_modeB.startRadius; }
    virtual void setStartRadius(float startRadius) { m_modeB.startRadius = startRadius; }
    virtual float getStartRadiusVar() const { return m_modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float startRadiusVar) { m_modeB.startRadiusVar = startRadiusVar; }
    virtual float getEndRadius() const { return m_modeB.endRadius; }
    virtual void setEndRadius(float endRadius) { m_modeB.endRadius = endRadius; }
    virtual float getEndRadiusVar() const { return m_modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float endRadiusVar) { m_modeB.endRadiusVar = endRadiusVar; }
    virtual float getRotatePerSecond() const { return m_modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { m_modeB.rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return m_modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { m_modeB.rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return m_isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    // The batching mode is not used: a system always draws itself.
    virtual ParticleBatchNode* getBatchNode() const { return nullptr; }
    virtual void setBatchNode(ParticleBatchNode*) {}
    virtual int getTotalParticles() const { return m_totalParticles; }
    // Stores the number only; the drawing subclass resizes its arrays.
    virtual void setTotalParticles(int totalParticles) { m_totalParticles = totalParticles; }
    Texture2D* getTexture() const override { return m_texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }
    // A fresh zero-filled pool of n particles; false for a negative n or when it cannot be allocated.
    virtual bool initWithTotalParticles(int numberOfParticles);
    virtual void updateBlendFunc();

    // Reads the description file; one that cannot be read gives an emitter of no particles.
    bool initWithFile(const std::string& plistFile);
    // `dirname` prefixes the texture name ("fx/" for "fx/fire.plist"). False for an emitter type
    // other than 0 and 1, a negative "maxParticles", a pool that cannot be allocated, or inline
    // image data that does not decode.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname = "");

    // Every live particle dies at the next update; emission starts again from elapsed 0.
    void resetSystem();
    // False when the pool is full.
    bool addParticle();

    const std::string& getPlistFile() const { return m_plistFile; }
    const std::string& getConfigName() const { return m_configName; }
    int getParticleCount() const { return m_particleCount; }
    float getElapsed() const { return m_elapsed; }
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    const Vec2& getSourcePosition() const { return m_sourcePosition; }
    void setSourcePosition(const Vec2& position) { m_sourcePosition = position; }
    const Vec2& getPosVar() const { return m_posVar; }
    void setPosVar(const Vec2& posVar) { m_posVar = posVar; }
    float getLife() const { return m_life; }
    void setLife(float life) { m_life = life; }
    float getLifeVar() const { return m_lifeVar; }
    void setLifeVar(float lifeVar) { m_lifeVar = lifeVar; }
    float getAngle() const { return m_angle; }
    void setAngle(float angle) { m_angle = angle; }
    float getAngleVar() const { return m_angleVar; }
    void setAngleVar(float angleVar) { m_angleVar = angleVar; }
    Mode getEmitterMode() const { return m_emitterMode; }
    void setEmitterMode(Mode mode) { m_emitterMode = mode; }
    float getStartSize() const { return m_startSize; }
    void setStartSize(float startSize) { m_startSize = startSize; }
    float getStartSizeVar() const { return m_startSizeVar; }
    void setStartSizeVar(float sizeVar) { m_startSizeVar = sizeVar; }
    float getEndSize() const { return m_endSize; }
    void setEndSize(float endSize) { m_endSize = endSize; }
    float getEndSizeVar() const { return m_endSizeVar; }
    void setEndSizeVar(float sizeVar) { m_endSizeVar = sizeVar; }
    const Color4F& getStartColor() const { return m_startColor; }
    void setStartColor(const Color4F& color) { m_startColor = color; }
    const Color4F& getStartColorVar() const { return m_startColorVar; }
    void setStartColorVar(const Color4F& color) { m_startColorVar = color; }
    const Color4F& getEndColor() const { return m_endColor; }
    void setEndColor(const Color4F& color) { m_endColor = color; }
    const Color4F& getEndColorVar() const { return m_endColorVar; }
    void setEndColorVar(const Color4F& color) { m_endColorVar = color; }
    float getStartSpin() const { return m_startSpin; }
    void setStartSpin(float spin) { m_startSpin = spin; }
    float getStartSpinVar() const { return m_startSpinVar; }
    void setStartSpinVar(float spin) { m_startSpinVar = spin; }
    float getEndSpin() const { return m_endSpin; }
    void setEndSpin(float spin) { m_endSpin = spin; }
    float getEndSpinVar() const { return m_endSpinVar; }
    void setEndSpinVar(float spin) { m_endSpinVar = spin; }
    float getEmissionRate() const { return m_emissionRate; }
    void setEmissionRate(float rate) { m_emissionRate = rate; }
    int getYCoordFlipped() const { return m_yCoordFlipped; }
    void setYCoordFlipped(int flipped) { m_yCoordFlipped = flipped; }
    PositionType getPositionType() const { return m_positionType; }
    void setPositionType(PositionType type) { m_positionType = type; }

protected:
    ParticleSystem();

    // A birth: fills the record from the settings and fresh spread factors.
    void initParticle(Particle* particle);
    // The texture named by the description, or else its inline image; false when inline data
    // is present and does not decode.
    bool loadTexture(const ValueMap& dictionary, const std::string& dirname);

    bool m_isAutoRemoveOnFinish = false;
    std::string m_plistFile;
    float m_elapsed = 0.0f;
    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } m_modeA;
    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;  // degrees
        float rotatePerSecondVar = 0.0f;
    } m_modeB;
    Particle* m_particles = nullptr;  // owned, m_allocatedParticles records
    std::string m_configName;
    float m_emitCounter = 0.0f;
    int m_particleIdx = 0;  // after an update: the number of quads written
    int m_allocatedParticles = 0;
    bool m_isActive = true;
    int m_particleCount = 0;
    float m_duration = 0.0f;
    Vec2 m_sourcePosition;
    Vec2 m_posVar;
    float m_life = 0.0f;
    float m_lifeVar = 0.0f;
    float m_angle = 0.0f;
    float m_angleVar = 0.0f;
    Mode m_emitterMode = Mode::GRAVITY;
    float m_startSize = 0.0f;
    float m_startSizeVar = 0.0f;
    float m_endSize = 0.0f;
    float m_endSizeVar = 0.0f;
    Color4F m_startColor;
    Color4F m_startColorVar;
    Color4F m_endColor;
    Color4F m_endColorVar;
    float m_startSpin = 0.0f;
    float m_startSpinVar = 0.0f;
    float m_endSpin = 0.0f;
    float m_endSpinVar = 0.0f;
    float m_emissionRate = 0.0f;
    int m_totalParticles = 0;
    Texture2D* m_texture = nullptr;  // retained
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_opacityModifyRGB = false;
    int m_yCoordFlipped = 1;
    PositionType m_positionType = PositionType::FREE;
};

}  // namespace lumo2d
