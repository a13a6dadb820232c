#pragma once
// A cached model scene held in memory: meshes, materials, and nodes that place a mesh with a
// material, each with its world matrix for every frame of the scene's animation. SetFrame picks
// the frame the node lookups answer for. Nothing reads model files: models are built in code.

#include "game3d/core/CCache.h"
#include "game3d/core/CMaterial.h"
#include "game3d/core/CModelMesh.h"
#include "game3d/core/Vectormath.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Hollo3D {

struct SModelNode {
    int32_t m_nMesh = -1;           // index into the meshes, -1 for a node without one
    int32_t m_nMaterial = -1;       // index into the materials, -1: the default material
    uint32_t m_nAnimation = 0;      // non-zero: the node moves over the frames
    std::vector<Matrix4> m_vWorld;  // one a frame; a single one for a still node
};

class CModelPOD : public CCache {
public:
    // Whether any mesh has normals, as a client array or uploaded.
    bool HasNormals() const;
    bool IsAnimated() const { return m_bAnimated && m_nFrames > 1; }
    // Limited to 0 .. frames - 1; the node lookups answer for its integer part.
    void SetFrame(float frame);
    float GetFrame() const { return m_fFrame; }
    // The node's world matrix at the current frame (a still node's only one); identity for an
    // index outside the nodes or a node without matrices.
    Matrix4 GetWorldMatrix(int node) const;

    float m_fRadius = 0.0f;  // around the model's origin
    bool m_bAnimated = false;
    uint32_t m_nFrames = 1;
    std::vector<CModelMesh> m_vMeshes;
    std::vector<std::unique_ptr<CMaterial>> m_vMaterials;
    std::vector<SModelNode> m_vNodes;

private:
    float m_fFrame = 0.0f;
};

}  // namespace Hollo3D
