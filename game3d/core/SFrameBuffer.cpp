/*
 * Includes CTexture in full, since deleting the textures needs its destructor.
 */
#include "game3d/core/SFrameBuffer.h"

#include "game3d/core/CTexture.h"

SFrameBuffer::~SFrameBuffer() {
    delete m_pTexColor;
    m_pTexColor = nullptr;
    delete m_pTexDepth;
    m_pTexDepth = nullptr;
}
