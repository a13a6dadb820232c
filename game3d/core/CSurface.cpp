/*
 * Holds an index list in client memory until UploadIBO moves it into the element buffer that the
 * destructor deletes.
 */
#include "game3d/core/CSurface.h"

#include "game3d/core/BufferObject.h"

namespace Hollo3D {

CSurface::CSurface(uint32_t count, uint32_t mode)
    : m_nCount(count), m_nMode(mode), m_pIndices(std::make_unique<uint16_t[]>(count)) {}

CSurface::~CSurface() {
    DeleteBufferObject(m_nIBO);
}

void CSurface::UploadIBO() {
    // The size is in bytes: 6 indices make 12.
    CreateBufferObject(m_nIBO, m_pIndices.get(), m_nCount * sizeof(uint16_t), GL_ELEMENT_ARRAY_BUFFER);
    m_pIndices.reset();
}

}  // namespace Hollo3D
