/*
 * Scrolls the texture offsets of both wave layers with time.
 */
#include "game3d/scene/CEffectWater.h"

#include <cmath>

namespace Hollo3D {

void CEffectWater::Update(float seconds) {
    for (int layer = 0; layer < 2; ++layer) {
        for (int axis = 0; axis < 2; ++axis) {
            float& offset = m_vBumpTranslateScale[layer][axis];
            // fmod keeps the sign of its first argument: -0.99 moved by -0.014 becomes -0.004.
            offset = std::fmod(offset + seconds * m_fBumpSpeed[layer][axis], 1.0f);
        }
    }
}

}  // namespace Hollo3D
