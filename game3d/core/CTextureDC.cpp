/*
 * Keeps a CPU buffer and a GL texture of one size: SetText clears the buffer, has the text drawn
 * into it and uploads it.
 */
#include "game3d/core/CTextureDC.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/core/ImageBuffer.h"
#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

CTextureDC::CTextureDC(int width, int height) {
    m_texDesc.Create(width, height, 4);
    CreateFromDescription(m_texDesc, false, true);
    m_bFlip = 1;
}

void CTextureDC::SetText(const char* text) {
    // Without clearing, the previous text would show through; with no resource manager the texture
    // simply turns blank.
    FillImage(m_texDesc, 0);
    int flip = 0;
    if (CAppEngine::m_pResource != nullptr) {
        flip = CAppEngine::m_pResource->RenderText(text, &m_texDesc, &m_textRequest);
    }
    m_bFlip = static_cast<uint8_t>(flip);
    Upload();
}

void CTextureDC::Upload() {
    if (m_texDesc.m_pPixels == nullptr) {
        return;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glBindTexture(GL_TEXTURE_2D, m_nTexture);
    // Overwrites the existing storage, so the buffer must keep the size and format the constructor
    // gave it.
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_texDesc.m_nWidth, m_texDesc.m_nHeight, m_texDesc.GetGLFormat(),
                       m_texDesc.GetGLType(), m_texDesc.m_pPixels);
}

}  // namespace Hollo3D
