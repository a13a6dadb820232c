#pragma once
// What every lighting program adds: the locations of the light and material colours, and the
// light they are lit by (the scene's, not owned).

#include <cstdint>

namespace Hollo3D {

class CLight;

class CShaderLighting {
public:
    virtual ~CShaderLighting() = default;

    virtual void SetLight(CLight* light) { m_pLight = light; }

    // Looks up the five uniforms and sets Shininess to 0; the program is in use.
    void InitParamProgram(uint32_t program);

    int32_t m_nColorAmbient = -1;
    int32_t m_nColorDiffuse = -1;
    int32_t m_nColorSpecular = -1;
    int32_t m_nShininess = -1;
    int32_t m_nLightPosition = -1;
    CLight* m_pLight = nullptr;
};

}  // namespace Hollo3D
