#pragma once
// A GL texture shared through the texture cache: its name, size and two flags. Textures come from
// image files (.pvr, .png, .jpg, .bmp), from CPU buffers, or empty as render targets. The object
// owns its GL name and deletes it when destroyed. Main thread only: it holds the GL context.

#include "game3d/core/CCache.h"

#include <cstdint>

class TextureDescription;

namespace Hollo3D {

class CIOmemory;

class CTexture : public CCache {
public:
    CTexture() = default;
    ~CTexture() override;

    // The texture of an image file, read whole through the loaders' pack, or null: the extension
    // (in any case) picks the reader; an unreadable, unknown or undecodable file gives null, and so
    // does an image larger than GetMaxSize on a side, before its pixels are allocated.
    static CTexture* LoadFile(const char* name, bool clamp, bool mipmap);
    // Makes this object's GL texture from a CPU buffer (which may have no pixels). Mipmaps only
    // when asked and both sides are powers of two; a side that is not wraps clamped.
    void CreateFromDescription(const TextureDescription& description, bool mipmap, bool clamp);
    // Makes the engine's 1 x 1 white texture (CAppEngine::m_pTexWhite) when there is none.
    static void CreateWhite();
    // Frame-buffer attachments: RGBA 8-bit with linear filters, or 16-bit depth with nearest ones;
    // no pixels, clamped.
    static CTexture* CreateColorTarget(int width, int height);
    static CTexture* CreateDepthTarget(int width, int height);
    // The largest image side a texture takes: the GL's maximum, never above the decoders' limit.
    static int GetMaxSize();

    static inline float s_fMaxAnisotropy = 2.0f;  // applied to mipmapped textures when above 1
    static inline bool s_bPremultiplyPNG = true;  // PNGs with alpha are premultiplied on load

    uint32_t m_nTexture = 0;  // GL name, 0 when none
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint8_t m_bFlip = 0;  // stored upside down: quads turn their v around
    uint8_t m_bCubeMap = 0;
    uint8_t m_bAlpha = 0;  // its pixels carry alpha: bodies textured with it are transparent

private:
    static CTexture* LoadPVR(CIOmemory& file, bool clamp);
    static CTexture* LoadPNG(CIOmemory& file, bool clamp, bool mipmap);
    static CTexture* LoadDecoded(CIOmemory& file, bool clamp, bool mipmap);
    // A one-level texture of the format without pixels, clamped, linear.
    static CTexture* CreateTarget(int width, int height, uint32_t format, int16_t bitsPerChannel);
};

}  // namespace Hollo3D
