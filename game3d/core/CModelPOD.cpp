/*
 * Answers node placement for one current frame: SetFrame stores a limited frame number, and
 * GetWorldMatrix truncates it to pick the matrix.
 */
#include "game3d/core/CModelPOD.h"

#include <algorithm>
#include <cmath>

namespace Hollo3D {

bool CModelPOD::HasNormals() const {
    return std::any_of(m_vMeshes.begin(), m_vMeshes.end(), [](const CModelMesh& mesh) { return mesh.HasNormals(); });
}

void CModelPOD::SetFrame(float frame) {
    const float last = static_cast<float>(m_nFrames > 0 ? m_nFrames - 1 : 0);
    // std::clamp would let a NaN through, and GetWorldMatrix could not turn that into an index.
    m_fFrame = std::isnan(frame) ? 0.0f : std::clamp(frame, 0.0f, last);
}

Matrix4 CModelPOD::GetWorldMatrix(int node) const {
    if (node < 0 || node >= static_cast<int>(m_vNodes.size())) {
        return Matrix4(1.0f);
    }
    const std::vector<Matrix4>& world = m_vNodes[static_cast<size_t>(node)].m_vWorld;
    if (world.empty()) {
        return Matrix4(1.0f);
    }
    // A still node has one matrix, so at frame 7.9 index 7 drops to 0.
    const size_t frame = std::min(static_cast<size_t>(m_fFrame), world.size() - 1);
    return world[frame];
}

}  // namespace Hollo3D
