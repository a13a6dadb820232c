#pragma once
// The render engine as the rest of the engine calls it through CAppEngine::m_pRenderEngine. So far
// it only uploads textures with their mipmaps.

#include <cstdint>

class IRenderEngine {
public:
    virtual ~IRenderEngine() = default;

    // glTexImage2D with these arguments, then the lower levels generated for GL_TEXTURE_2D.
    virtual void TexImage2DMipmap(uint32_t target, int level, int internalFormat, int width, int height, int border,
                                  uint32_t format, uint32_t type, const void* pixels);
};
