#pragma once
// A frame-buffer record of the render engine: size, what it holds (flags), its GL object names and
// the textures it renders into. The record owns its two textures and deletes them when it goes;
// its GL objects are deleted by the render engine.

#include <cstdint>

namespace Hollo3D {
class CTexture;
}

struct SFrameBuffer {
    enum Flags : uint32_t {
        FBO_COLOR_BUFFER = 0x001,  // colour render buffer, GL_RGBA8_OES
        FBO_DEPTH_BUFFER = 0x002,  // depth render buffer, GL_DEPTH_COMPONENT16
        FBO_STENCIL = 0x004,       // with FBO_DEPTH_BUFFER: 24-bit depth, 8-bit stencil
        FBO_COLOR_TEXTURE = 0x010,
        FBO_DEPTH_TEXTURE = 0x020,
        FBO_MULTISAMPLE = 0x300,
    };

    SFrameBuffer() = default;
    ~SFrameBuffer();
    SFrameBuffer(const SFrameBuffer&) = delete;
    SFrameBuffer& operator=(const SFrameBuffer&) = delete;

    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nFlags = 0;
    uint32_t m_nFrameBuffer = 0;  // GL names, 0 for none
    uint32_t m_nColorBuffer = 0;
    uint32_t m_nDepthBuffer = 0;
    Hollo3D::CTexture* m_pTexColor = nullptr;  // owned
    Hollo3D::CTexture* m_pTexDepth = nullptr;  // owned
};
