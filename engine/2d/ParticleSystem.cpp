/*
 * Emits, moves and retires the particles of one emitter, held in a pool whose live entries fill
 * the front. initWithTotalParticles allocates the pool and entering the tree schedules update.
 * Each update emits what is due, advances the live particles, fills gaps left by dead ones and
 * passes survivors to updateQuadWithParticle, which is empty here for a derived class to override.
 * The blend function is matched to the texture's alpha format when either is set.
 */
#include "engine/2d/ParticleSystem.h"

#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lumo2d {

namespace {

constexpr float kParticleDegreesToRadians = 0.017453292f;
constexpr float kParticleRadiansToDegrees = 57.29578f;

// A fresh factor in [-1, 1] from the C library's rand(), in single precision.
float particleSpread() {
    constexpr float kOverRandMax = 1.0f / 2147483647.0f;  // 2^-31 in single precision
    return 2.0f * (static_cast<float>(std::rand()) * kOverRandMax) - 1.0f;
}

// Value 10 with variance 2 gives a result from 8 to 12.
float particleVaried(float value, float variance) {
    return value + variance * particleSpread();
}

float particleClamped01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

Color4F particleVariedColor(const Color4F& color, const Color4F& variance) {
    const float r = particleClamped01(particleVaried(color.r, variance.r));
    const float g = particleClamped01(particleVaried(color.g, variance.g));
    const float b = particleClamped01(particleVaried(color.b, variance.b));
    const float a = particleClamped01(particleVaried(color.a, variance.a));
    return Color4F(r, g, b, a);
}

// Change per second that takes `from` to `to` over a life; none over a life of 0.
float particlePerSecond(float from, float to, float timeToLive) {
    return timeToLive > 0.0f ? (to - from) / timeToLive : 0.0f;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // The pool comes from calloc, so it goes back through free, not delete.
    std::free(m_particles);
    m_particles = nullptr;
    if (m_texture != nullptr) {
        m_texture->release();
    }
}

bool ParticleSystem::init() {
    return initWithTotalParticles(150);
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (numberOfParticles < 0) {
        return false;
    }
    m_totalParticles = numberOfParticles;
    std::free(m_particles);
    m_particles = static_cast<Particle*>(std::calloc(static_cast<size_t>(numberOfParticles), sizeof(Particle)));
    // calloc may return null for a count of 0, which is a valid empty pool and not a failure.
    if (m_particles == nullptr && numberOfParticles > 0) {
        m_allocatedParticles = 0;
        return false;
    }
    m_allocatedParticles = numberOfParticles;
    m_isActive = true;
    // These assignments overwrite earlier settings, so a caller configures blend, position type
    // and mode after init.
    m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    m_positionType = PositionType::FREE;
    m_emitterMode = Mode::GRAVITY;
    m_isAutoRemoveOnFinish = false;
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    // Undoes onEnter in reverse order, so updates stop before the base leaves the tree.
    unscheduleUpdate();
    Node::onExit();
}

bool ParticleSystem::addParticle() {
    // The pool may hold more live particles than a lowered total until they die.
    if (m_particleCount >= m_totalParticles) {
        return false;
    }
    // Live particles occupy indexes 0 to m_particleCount - 1, which makes the count itself the
    // next free slot.
    initParticle(&m_particles[m_particleCount]);
    ++m_particleCount;
    return true;
}

void ParticleSystem::initParticle(Particle* particle) {
    // A life clamped to 0 is legal: the per-second rates become 0 and the next pass of update
    // removes the particle.
    particle->timeToLive = std::max(0.0f, particleVaried(m_life, m_lifeVar));
    const float ttl = particle->timeToLive;

    particle->pos.x = particleVaried(m_sourcePosition.x, m_posVar.x);
    particle->pos.y = particleVaried(m_sourcePosition.y, m_posVar.y);

    const Color4F start = particleVariedColor(m_startColor, m_startColorVar);
    const Color4F end = particleVariedColor(m_endColor, m_endColorVar);
    particle->color = start;
    particle->deltaColor = Color4F(particlePerSecond(start.r, end.r, ttl), particlePerSecond(start.g, end.g, ttl),
                                   particlePerSecond(start.b, end.b, ttl), particlePerSecond(start.a, end.a, ttl));

    const float startSize = std::max(0.0f, particleVaried(m_startSize, m_startSizeVar));
    particle->size = startSize;
    // Tests the configured value, before variance, as the radius case below does. The marker means
    // constant size and must not be treated as a real end size.
    if (m_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        particle->deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, particleVaried(m_endSize, m_endSizeVar));
        particle->deltaSize = particlePerSecond(startSize, endSize, ttl);
    }

    const float startSpin = particleVaried(m_startSpin, m_startSpinVar);
    const float endSpin = particleVaried(m_endSpin, m_endSpinVar);
    particle->rotation = startSpin;
    particle->deltaRotation = particlePerSecond(startSpin, endSpin, ttl);

    // Remembers where the emitter was at birth, in the same space that update later measures its
    // current position. GROUPED leaves startPos unset because update does not read it then.
    if (m_positionType == PositionType::FREE) {
        particle->startPos = convertToWorldSpace(Vec2::ZERO);
    } else if (m_positionType == PositionType::RELATIVE) {
        particle->startPos = m_position;
    }

    const float angle = particleVaried(m_angle, m_angleVar) * kParticleDegreesToRadians;

    if (m_emitterMode == Mode::GRAVITY) {
        const float speed = particleVaried(m_modeA.speed, m_modeA.speedVar);
        particle->modeA.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        particle->modeA.radialAccel = particleVaried(m_modeA.radialAccel, m_modeA.radialAccelVar);
        particle->modeA.tangentialAccel = particleVaried(m_modeA.tangentialAccel, m_modeA.tangentialAccelVar);
        if (m_modeA.rotationIsDir) {
            // Negated because sprite rotation counts clockwise while atan2 counts
            // counterclockwise: a particle heading along (0, 1) gets -90. This replaces the start
            // spin, but deltaRotation still applies.
            particle->rotation = -std::atan2(particle->modeA.dir.y, particle->modeA.dir.x) * kParticleRadiansToDegrees;
        }
    } else {
        const float startRadius = particleVaried(m_modeB.startRadius, m_modeB.startRadiusVar);
        const float endRadius = particleVaried(m_modeB.endRadius, m_modeB.endRadiusVar);
        particle->modeB.radius = startRadius;
        particle->modeB.deltaRadius = m_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS
                                          ? 0.0f
                                          : particlePerSecond(startRadius, endRadius, ttl);
        particle->modeB.angle = angle;
        // Holds radians per second despite its name, since update adds it to an angle in radians.
        particle->modeB.degreesPerSecond =
            particleVaried(m_modeB.rotatePerSecond, m_modeB.rotatePerSecondVar) * kParticleDegreesToRadians;
    }
}

// Ends the live particles without removing them here; the next update does that. Emission comes
// before removal there, so a full pool gets no new particles until the update after.
void ParticleSystem::resetSystem() {
    m_isActive = true;
    m_elapsed = 0.0f;
    for (int i = 0; i < m_particleCount; ++i) {
        m_particles[i].timeToLive = 0.0f;
    }
}

void ParticleSystem::update(float dt) {
    // An emission rate of 0 also stops m_elapsed, so the duration does not run out meanwhile.
    if (m_isActive && m_emissionRate != 0.0f) {
        // Seconds per particle. At 50 per second this is 0.02; a step of 0.05 from an empty
        // counter emits two and carries about 0.01 over.
        const float rate = 1.0f / m_emissionRate;
        // Time spent with a full pool is not saved up, which prevents a burst once slots come
        // free.
        if (m_particleCount < m_totalParticles) {
            m_emitCounter += dt;
        }
        while (m_particleCount < m_totalParticles && m_emitCounter > rate) {
            addParticle();
            m_emitCounter -= rate;
        }
        m_elapsed += dt;
        if (m_duration != DURATION_INFINITY && m_duration < m_elapsed) {
            // Stops emission only; particles already alive go on below until they die.
            m_isActive = false;
            m_elapsed = m_duration;
            m_emitCounter = 0.0f;
        }
    }

    m_particleIdx = 0;
    Vec2 currentPosition = Vec2::ZERO;
    if (m_positionType == PositionType::FREE) {
        currentPosition = convertToWorldSpace(Vec2::ZERO);
    } else if (m_positionType == PositionType::RELATIVE) {
        currentPosition = m_position;
    }

    while (m_particleIdx < m_particleCount) {
        Particle* p = &m_particles[m_particleIdx];
        p->timeToLive -= dt;
        if (p->timeToLive > 0.0f) {
            if (m_emitterMode == Mode::GRAVITY) {
                Vec2 radial;
                // At the exact center there is no outward direction, so radial stays zero and
                // gravity alone acts.
                if (p->pos.x != 0.0f || p->pos.y != 0.0f) {
                    radial = p->pos.getNormalized();
                }
                // The outward direction turned by 90 degrees. It has to be taken before radial is
                // scaled, or the radial acceleration would leak into it.
                const Vec2 tangential(-radial.y * p->modeA.tangentialAccel, radial.x * p->modeA.tangentialAccel);
                radial.scale(p->modeA.radialAccel);
                p->modeA.dir.x += (radial.x + tangential.x + m_modeA.gravity.x) * dt;
                p->modeA.dir.y += (radial.y + tangential.y + m_modeA.gravity.y) * dt;
                p->pos.x += p->modeA.dir.x * dt * static_cast<float>(m_yCoordFlipped);
                p->pos.y += p->modeA.dir.y * dt * static_cast<float>(m_yCoordFlipped);
            } else {
                p->modeB.angle += p->modeB.degreesPerSecond * dt;
                p->modeB.radius += p->modeB.deltaRadius * dt;
                // The minus signs put the particle opposite its angle: angle 0 with radius 10
                // gives (-10, 0).
                p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
                p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius * static_cast<float>(m_yCoordFlipped);
            }

            p->color.r += p->deltaColor.r * dt;
            p->color.g += p->deltaColor.g * dt;
            p->color.b += p->deltaColor.b * dt;
            p->color.a += p->deltaColor.a * dt;
            p->size = std::max(0.0f, p->size + p->deltaSize * dt);
            p->rotation += p->deltaRotation * dt;

            Vec2 newPosition = p->pos;
            if (m_positionType != PositionType::GROUPED) {
                // Takes back the emitter's movement since birth so the particle stays behind. Born
                // at 100, emitter now at 130, pos 5: the result is -25, which is still 105 in
                // world terms for an unscaled, unrotated emitter.
                newPosition.x -= currentPosition.x - p->startPos.x;
                newPosition.y -= currentPosition.y - p->startPos.y;
            }
            updateQuadWithParticle(p, newPosition);
            ++m_particleIdx;
        } else {
            if (m_particleIdx != m_particleCount - 1) {
                // Fills the gap with the last live particle. The index stays put so that the moved
                // particle gets its own step: with five alive and index 1 dying, particle 4 moves
                // to slot 1 and is handled next. Particle order is not kept.
                m_particles[m_particleIdx] = m_particles[m_particleCount - 1];
            }
            --m_particleCount;
            // Checked at a death, so a system that has not emitted yet is not removed here.
            if (m_particleCount == 0 && m_isAutoRemoveOnFinish) {
                unscheduleUpdate();
                // The parent may hold the last reference: nothing of this node is touched after.
                if (m_parent != nullptr) {
                    m_parent->removeChild(this, true);
                }
                return;
            }
        }
    }

    if (m_visible) {
        postStep();
    }
}

// A zero step leaves living particles where they are but rewrites their quads, and it clears out
// those whose life resetSystem set to 0.
void ParticleSystem::updateWithNoTime() {
    update(0.0f);
}

void ParticleSystem::updateQuadWithParticle(Particle*, const Vec2&) {}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (m_texture == texture) {
        return;
    }
    assignRetained(m_texture, texture);
    // The new texture may store alpha differently, so the blend function is matched again.
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (m_blendFunc != blendFunc) {
        m_blendFunc = blendFunc;
        // May replace the value just stored: premultiplied blending on a texture without
        // premultiplied alpha becomes the non-premultiplied one.
        updateBlendFunc();
    }
}

void ParticleSystem::updateBlendFunc() {
    if (m_texture == nullptr) {
        return;
    }
    // Cleared first, so it ends up true just for premultiplied blending on a premultiplied
    // texture. Other blend functions pass through unchanged.
    m_opacityModifyRGB = false;
    if (m_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (m_texture->hasPremultipliedAlpha()) {
            m_opacityModifyRGB = true;
        } else {
            m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

bool ParticleSystem::isBlendAdditive() const {
    return m_blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        m_blendFunc = BlendFunc::ADDITIVE;
    } else if (m_texture != nullptr && !m_texture->hasPremultipliedAlpha()) {
        // Turning additive off picks the normal blend that suits the texture; without a texture it
        // falls back to the one init sets.
        m_blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

}  // namespace lumo2d
