#include "game3d/core/CTexture.h"

#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

CTexture::~CTexture() {
    if (m_nTexture != 0) {
        plat::gl::api().glDeleteTextures(1, &m_nTexture);
        m_nTexture = 0;
    }
}

}  // namespace Hollo3D
