#pragma once
// A texture whose pixels are drawn from text: the resource manager draws each new text into an
// RGBA buffer of the texture's size, which then replaces the texture's pixels. Until the first
// text is drawn the texture is white and flagged upside down.

#include "game3d/core/CTexture.h"
#include "game3d/core/STextRequest.h"
#include "game3d/core/TextureDescription.h"

namespace Hollo3D {

class CTextureDC : public CTexture {
public:
    CTextureDC(int width, int height);

    // Clears the buffer to transparent black, draws text with the text request and uploads it.
    void SetText(const char* text);
    // Replaces the texture's pixels with the buffer's.
    void Upload();

    TextureDescription m_texDesc;  // RGBA, the texture's size
    STextRequest m_textRequest;
    int32_t m_nLines = 1;  // set by layouts
};

}  // namespace Hollo3D
