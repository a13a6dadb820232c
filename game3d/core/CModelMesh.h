#pragma once
// One mesh of a model held in memory: interleaving is left out, each attribute is its own array.
// The buffer names stay 0 until the render engine uploads the mesh.

#include <cstdint>
#include <vector>

namespace Hollo3D {

class CModelMesh {
public:
    bool HasNormals() const { return !m_vNormal.empty() || m_nBufNormal != 0; }
    // Bone indices and weights for every vertex.
    bool IsSkinned() const { return m_nBonesPerVertex > 0 && !m_vBoneIndex.empty() && !m_vBoneWeight.empty(); }

    std::vector<float> m_vPosition;  // 3 floats a vertex
    std::vector<float> m_vNormal;    // 3 floats a vertex, or none
    std::vector<float> m_vTexCoord;  // 2 floats a vertex, or none
    std::vector<uint16_t> m_vIndex;  // triangles; empty: drawn in vertex order
    uint32_t m_nFaces = 0;
    std::vector<uint32_t> m_vStripLength;  // triangle strips instead of a list, when not empty
    // Skinning: per vertex m_nBonesPerVertex bone slots (indices into the vertex's batch) and
    // weights (255 = 1). Each batch names its bones' nodes and starts at a triangle; the last runs
    // to the face count.
    uint32_t m_nBonesPerVertex = 0;
    std::vector<uint8_t> m_vBoneIndex;
    std::vector<uint8_t> m_vBoneWeight;
    std::vector<std::vector<int32_t>> m_vBatchBones;
    std::vector<uint32_t> m_vBatchStart;
    uint32_t m_nBufVertex = 0;
    uint32_t m_nBufNormal = 0;
    uint32_t m_nBufIndex = 0;
};

}  // namespace Hollo3D
