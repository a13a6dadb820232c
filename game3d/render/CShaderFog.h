#pragma once
// What the fog lighting program adds: the plane under which bodies fade to the fog colour (set by
// the pass, not owned) and the locations of the fog values.

#include "game3d/core/Vectormath.h"

#include <cstdint>

namespace Hollo3D {

class CShaderFog {
public:
    void InitParamProgram(uint32_t program);

    const Vector4* m_pFogPlane = nullptr;  // normal and distance, world space
    int32_t m_nFogPlane = -1;
    int32_t m_nFogColor = -1;
    int32_t m_nFogDepth = -1;
};

}  // namespace Hollo3D
