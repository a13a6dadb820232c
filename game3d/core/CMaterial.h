#pragma once
// The surface record of geometries and models: colours, shininess, up to three textures (the
// first is the one drawn), blend factors and opacity. Each texture it holds carries one of its
// cache references, given back when the material goes.

#include "game3d/core/Vectormath.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace Hollo3D {

class CTexture;

class CMaterial {
public:
    CMaterial() = default;
    ~CMaterial();
    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;

    Vector4 m_vColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_vSpecular{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_vEmissive{0.0f, 0.0f, 0.0f, 1.0f};  // kept, not drawn
    float m_fShininess = 80.0f;
    CTexture* m_pTexture[3] = {};  // attached with CCache::AttachTo
    uint32_t m_nBlendSrc = GL_ONE;
    uint32_t m_nBlendDst = GL_ONE_MINUS_SRC_ALPHA;
    float m_fOpacity = 1.0f;
};

// What bodies without a material of their own are drawn with; it lives for the whole program.
inline CMaterial g_defaultMaterial;

}  // namespace Hollo3D
