/*
 * Places a 3D body by its eye, tests it against the view frustum and keeps a pose for an optional
 * animation model. The main model decides between the lit and the simple pass once, at
 * construction. Update moves only the node matrices; after a change to the eye, RefreshMatrix must
 * run before IsVisible, which reads the position from the body's matrix.
 */
#include "game3d/core/CBodyModel.h"

#include "game3d/core/CGeom.h"
#include "game3d/core/CModelPOD.h"
#include "game3d/core/MathHelpers.h"
#include "game3d/render/RenderFlags.h"

#include <algorithm>

namespace Hollo3D {

namespace {

bool bodyModelHasNormals(const CCache* model) {
    if (const auto* geom = dynamic_cast<const CGeom*>(model)) {
        // Uploading a geometry frees its arrays, so the buffer name has to count as well.
        return geom->m_pNormal != nullptr || geom->m_nBufNormal != 0;
    }
    if (const auto* pod = dynamic_cast<const CModelPOD*>(model)) {
        return pod->HasNormals();
    }
    return false;
}

float bodyModelRadius(const CCache* model) {
    if (const auto* geom = dynamic_cast<const CGeom*>(model)) {
        return geom->m_fRadius;
    }
    if (const auto* pod = dynamic_cast<const CModelPOD*>(model)) {
        return pod->m_fRadius;
    }
    return 0.0f;
}

}  // namespace

CBodyModel::CBodyModel(CCache* model) : Matrix4(1.0f) {
    if (model != nullptr) {
        model->AttachTo(m_pModel);
        SetFlag(bodyModelHasNormals(model) ? FLAG_LIT : FLAG_SIMPLE);
    }
    // FLAG_Z_UP cannot be set yet at this point; whoever sets it later has to refresh the matrix
    // again.
    RefreshMatrix();
}

CBodyModel::~CBodyModel() {
    if (m_pModel != nullptr) {
        m_pModel->DetachCache();
    }
    if (m_pAnimModel != nullptr) {
        m_pAnimModel->DetachCache();
    }
}

void CBodyModel::SetAnimModel(CModelPOD* model) {
    if (m_pAnimModel != nullptr) {
        m_pAnimModel->DetachCache();
        m_pAnimModel = nullptr;
    }
    // The array is as long as the old model's node list, so it goes together with that model.
    m_pNodeMatrices.reset();
    if (model == nullptr) {
        return;
    }
    model->AttachTo(m_pAnimModel);
    const size_t nodes = model->m_vNodes.size();
    m_pNodeMatrices = std::make_unique<Matrix4[]>(nodes);
    // Every node is filled here because Update rewrites only those with an animation of their own.
    for (size_t i = 0; i < nodes; ++i) {
        m_pNodeMatrices[i] = model->GetWorldMatrix(static_cast<int>(i));
    }
}

void CBodyModel::Update(double seconds) {
    CBodyAnim::Update(seconds);
    if (m_pAnimModel == nullptr || !m_pAnimModel->IsAnimated()) {
        return;
    }
    // The frame is set on the model itself, which other bodies may share, so the resulting
    // matrices are copied into this body's own array.
    m_pAnimModel->SetFrame(m_fFrame);
    for (size_t i = 0; i < m_pAnimModel->m_vNodes.size(); ++i) {
        if (m_pAnimModel->m_vNodes[i].m_nAnimation != 0) {
            m_pNodeMatrices[i] = m_pAnimModel->GetWorldMatrix(static_cast<int>(i));
        }
    }
}

const Matrix4& CBodyModel::RefreshMatrix() {
    Matrix4& m = *this;
    m = GetMatrix();
    if (HasFlag(FLAG_Z_UP)) {
        MatrixRotateYZ(m, true);
    }
    return m;
}

bool CBodyModel::IsVisible() const {
    // The larger sphere counts: radii 3 and 5 test as 5. With no known radius the body is never
    // visible.
    float radius = std::max(bodyModelRadius(m_pModel), 0.0f);
    if (m_pAnimModel != nullptr) {
        radius = std::max(radius, m_pAnimModel->m_fRadius);
    }
    if (radius <= 0.0f) {
        return false;
    }
    // Column 3 holds the translation, so the sphere is centred on the model's origin.
    const Vector4& at = (*this)[3];
    return SphereInFrustum(ViewFrustum, at.x, at.y, at.z, radius);
}

}  // namespace Hollo3D
