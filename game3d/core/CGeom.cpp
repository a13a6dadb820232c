/*
 * Holds a mesh's vertex arrays in memory until UploadVBO hands them to GL buffers and frees them.
 * The constructor allocates the arrays chosen by the attribute bits; the caller fills them and
 * adds triangle and line surfaces before the upload, which covers the surfaces too. Upload and
 * destruction both work on GL buffers and so need a current context.
 */
#include "game3d/core/CGeom.h"

#include "game3d/core/BufferObject.h"
#include "platform/gl/GLFunctions.h"

namespace Hollo3D {

namespace {

// The array starts zeroed; an attribute that was not asked for stays a null pointer, which users
// of the geometry can test.
template <typename T>
std::unique_ptr<T[]> geomArray(uint32_t attributes, uint32_t bit, size_t count) {
    return (attributes & bit) != 0 ? std::make_unique<T[]>(count) : nullptr;
}

}  // namespace

CGeom::CGeom(uint32_t attributes, uint32_t vertexCount)
    : m_nAttributes(attributes),
      m_nVertices(vertexCount),
      m_pPosition(geomArray<float>(attributes, kPosition, vertexCount * 3)),
      m_pColor(geomArray<uint8_t>(attributes, kColor, vertexCount * 4)),
      m_pTexCoord(geomArray<float>(attributes, kTexCoord, vertexCount * 2)),
      m_pNormal(geomArray<float>(attributes, kNormal, vertexCount * 3)),
      m_pTangent(geomArray<float>(attributes, kTangent, vertexCount * 3)),
      m_pBinormal(geomArray<float>(attributes, kBinormal, vertexCount * 3)) {
    if (m_pColor) {
        for (uint32_t i = 0; i < vertexCount; ++i) {
            uint8_t* color = &m_pColor[i * 4];
            color[0] = 0;
            color[1] = color[2] = color[3] = 255;
        }
    }
}

CGeom::~CGeom() {
    m_nVertices = 0;
    m_vTriangles.clear();
    m_vLines.clear();
    for (GLuint* name :
         {&m_nBufPosition, &m_nBufColor, &m_nBufTexCoord, &m_nBufNormal, &m_nBufTangent, &m_nBufBinormal}) {
        DeleteBufferObject(*name);
    }
}

void CGeom::UploadVBO() {
    // Bytes for one float per vertex: 100 vertices give 400, so positions take 1200 and texture
    // coordinates 800. Colours are single bytes, 4 per vertex.
    const size_t floats = m_nVertices * sizeof(float);
    CreateBufferObject(m_nBufPosition, m_pPosition.get(), floats * 3, GL_ARRAY_BUFFER);
    CreateBufferObject(m_nBufColor, m_pColor.get(), m_nVertices * 4, GL_ARRAY_BUFFER);
    CreateBufferObject(m_nBufTexCoord, m_pTexCoord.get(), floats * 2, GL_ARRAY_BUFFER);
    CreateBufferObject(m_nBufNormal, m_pNormal.get(), floats * 3, GL_ARRAY_BUFFER);
    CreateBufferObject(m_nBufTangent, m_pTangent.get(), floats * 3, GL_ARRAY_BUFFER);
    CreateBufferObject(m_nBufBinormal, m_pBinormal.get(), floats * 3, GL_ARRAY_BUFFER);
    // A buffer left bound would make GL read later client array pointers as offsets into it.
    plat::gl::api().glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The vertices can no longer be read or changed through these pointers, so any work on them
    // must be done before the upload.
    m_pPosition.reset();
    m_pColor.reset();
    m_pTexCoord.reset();
    m_pNormal.reset();
    m_pTangent.reset();
    m_pBinormal.reset();
    // Only surfaces present now are uploaded; one added later needs its own UploadIBO call.
    for (auto* set : {&m_vTriangles, &m_vLines}) {
        for (const std::unique_ptr<CSurface>& surface : *set) {
            surface->UploadIBO();
        }
    }
}

CSurface& CGeom::AddTriangles(uint32_t count, uint32_t mode) {
    // Each surface has its own allocation, so the returned reference stays valid when the vector
    // grows.
    return *m_vTriangles.emplace_back(std::make_unique<CSurface>(count, mode));
}

CSurface& CGeom::AddLines(uint32_t count, uint32_t mode) {
    return *m_vLines.emplace_back(std::make_unique<CSurface>(count, mode));
}

}  // namespace Hollo3D
