#pragma once
// The scene's water: its plane, the values the water passes and program read, and two layers of
// waves whose texture offsets scroll with time.

#include "game3d/core/Vectormath.h"

#include <cstdint>

namespace Hollo3D {

class CTexture;

class CEffectWater {
public:
    virtual ~CEffectWater() = default;

    // Moves each layer's offsets by the seconds times their speeds, kept strictly inside -1 .. 1.
    virtual void Update(float seconds);

    Vector4 m_vPlane{0.0f, 0.0f, 1.0f, 0.0f};  // normal and distance
    CTexture* m_pNormalTexture = nullptr;      // the wave normal map; the scene deletes it
    float m_fWaveDistortion = 50.0f;
    float m_fClipOffset = 0.8f;  // reflection clips at distance + offset, refraction at distance - offset
    uint8_t m_bReflection = 1;
    uint8_t m_bRefraction = 1;
    Vector4 m_vColor{0.0f, 1.0f, 1.0f, 1.0f};  // also the fog colour under water
    float m_fFogDepth = 100.0f;
    // Per layer: offset u, offset v, scale u, scale v (BumpTranslateScale0 and 1).
    Vector4 m_vBumpTranslateScale[2] = {{0.0f, 0.0f, 0.0012f, 0.0012f}, {0.0f, 0.0f, 0.0005f, 0.0005f}};
    // Per layer: speed of offset u and of offset v, per second.
    float m_fBumpSpeed[2][2] = {{0.016f, -0.014f}, {0.025f, -0.03f}};
};

}  // namespace Hollo3D
