#pragma once
// A GL texture shared through the texture cache: its name, size and two flags. The object owns
// its GL name and deletes it when destroyed.

#include "game3d/core/CCache.h"

#include <cstdint>

namespace Hollo3D {

class CTexture : public CCache {
public:
    CTexture() = default;
    ~CTexture() override;

    uint32_t m_nTexture = 0;  // GL name, 0 when none
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint8_t m_bFlip = 0;  // stored upside down: quads turn their v around
    uint8_t m_bCubeMap = 0;
};

}  // namespace Hollo3D
