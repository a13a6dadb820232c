/*
 * Gives back, when a material goes, the cache reference held on each texture slot in use.
 */
#include "game3d/core/CMaterial.h"

#include "game3d/core/CTexture.h"

namespace Hollo3D {

CMaterial::~CMaterial() {
    for (CTexture*& texture : m_pTexture) {
        if (texture != nullptr) {
            texture->DetachCache();
            texture = nullptr;
        }
    }
}

}  // namespace Hollo3D
