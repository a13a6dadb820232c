#pragma once
// One index list of a geometry: 16-bit indices drawn with one primitive mode. The indices live in
// client memory until UploadIBO moves them into an element buffer.

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>

namespace Hollo3D {

class CSurface {
public:
    // Room for `count` indices, zeroed.
    CSurface(uint32_t count, uint32_t mode);
    ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // The indices into an element buffer; the client copy is freed.
    void UploadIBO();

    uint32_t m_nCount;
    uint32_t m_nMode;  // GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP or GL_TRIANGLE_FAN
    std::unique_ptr<uint16_t[]> m_pIndices;  // null once uploaded
    GLuint m_nIBO = 0;                       // 0 until uploaded
};

}  // namespace Hollo3D
