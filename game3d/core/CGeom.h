#pragma once
// The engine's own vertex geometry: up to six client vertex arrays, chosen by attribute bits, one
// material, and two sets of index lists: the triangle lists drawn normally and the line lists
// drawn in wire mode. UploadVBO moves every array and index list into buffer objects once; after
// it the client arrays are gone and drawing reads the buffers from offset 0.

#include "game3d/core/CCache.h"
#include "game3d/core/CMaterial.h"
#include "game3d/core/CSurface.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Hollo3D {

class CGeom : public CCache {
public:
    // Attribute bits.
    static constexpr uint32_t kPosition = 1;   // 3 floats a vertex
    static constexpr uint32_t kColor = 2;      // 4 bytes a vertex, R first
    static constexpr uint32_t kTexCoord = 4;   // 2 floats
    static constexpr uint32_t kNormal = 8;     // 3 floats
    static constexpr uint32_t kTangent = 16;   // 3 floats
    static constexpr uint32_t kBinormal = 32;  // 3 floats

    // The arrays of the given bits, zeroed; every colour starts as (0, 255, 255, 255).
    CGeom(uint32_t attributes, uint32_t vertexCount);
    ~CGeom() override;

    void UploadVBO();

    // Appends an index list to the triangle or the line set and returns it for filling.
    CSurface& AddTriangles(uint32_t count, uint32_t mode);
    CSurface& AddLines(uint32_t count, uint32_t mode);

    uint32_t m_nAttributes;
    float m_fRadius = 0.001f;  // bounding sphere around the local origin
    CMaterial m_Material;
    uint32_t m_nVertices;
    std::unique_ptr<float[]> m_pPosition;
    std::unique_ptr<uint8_t[]> m_pColor;
    std::unique_ptr<float[]> m_pTexCoord;
    std::unique_ptr<float[]> m_pNormal;
    std::unique_ptr<float[]> m_pTangent;
    std::unique_ptr<float[]> m_pBinormal;
    GLuint m_nBufPosition = 0;  // buffer names in the order of the arrays, 0 until uploaded
    GLuint m_nBufColor = 0;
    GLuint m_nBufTexCoord = 0;
    GLuint m_nBufNormal = 0;
    GLuint m_nBufTangent = 0;
    GLuint m_nBufBinormal = 0;
    uint32_t m_nPrimitive = 0;  // without index lists; 0 draws a line strip
    float m_fLineWidth = 1.0f;
    std::vector<std::unique_ptr<CSurface>> m_vTriangles;
    std::vector<std::unique_ptr<CSurface>> m_vLines;
};

}  // namespace Hollo3D
