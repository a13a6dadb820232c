#pragma once
// The water surface: the reflection bent by two scrolling layers of a wave normal map, in the
// plane's tangent space, and mixed with the refraction texture. Texture units: 0 reflection,
// 1 wave normal map (NormalTex), 2 refraction (RefractionTex).

#include "game3d/render/CProgramLighting.h"

namespace Hollo3D {

class CEffectWater;
class CTexture;

class CProgramWater : public CProgramLighting {
public:
    // The light's position in the plane's tangent space, then the three axes.
    void SetTangentSpace(const Vector3& tangent, const Vector3& binormal, const Vector3& normal) override;
    // The lighting program's names, then the water's; the two samplers read units 1 and 2.
    void InitParam() override;
    // The wave normal map on unit 1, the refraction texture (the white one when null) on unit 2,
    // back to unit 0; the two wave layers and the distortion.
    virtual void SetWaterTextures(const CTexture* refraction, const CEffectWater& water);

    int32_t m_nBumpTranslateScale0 = -1;
    int32_t m_nBumpTranslateScale1 = -1;
    int32_t m_nWaveDistortion = -1;
    int32_t m_nAxisTangent = -1;
    int32_t m_nAxisBinormal = -1;
    int32_t m_nAxisNormal = -1;
};

}  // namespace Hollo3D
