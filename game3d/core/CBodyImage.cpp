/*
 * Works out a 2D body's key, then its matrix, and draws its texture with both. Update takes the
 * key from a running transition or from the clip and has RefreshMatrix build the local matrix.
 * Under a parent that matrix is only marked as pending, and GetWorldMatrix multiplies the parent's
 * in on demand. Render passes the matrix on as it stands, so GetWorldMatrix has to run before it
 * for a body with a parent.
 */
#include "game3d/core/CBodyImage.h"

#include "game3d/core/CAnimClipSet.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CTransitKey2D.h"
#include "game3d/core/MathHelpers.h"
#include "game3d/render/IRenderEngine.h"
#include "game3d/ui/CWinUI.h"
#include "platform/gl/GLFunctions.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Hollo3D {

namespace {

// Rotations this small are drawn unrotated.
constexpr float kBodyImageMinRotation = 1.19e-7f;

}  // namespace

CBodyImage::CBodyImage(CTexture* texture) : Matrix4(1.0f) {
    if (texture != nullptr) {
        texture->AttachTo(m_pTexture);
    }
}

CBodyImage::~CBodyImage() {
    if (m_pTexture != nullptr) {
        m_pTexture->DetachCache();
    }
    delete m_pTransit;
}

void CBodyImage::Update(double seconds) {
    CBodyAnim::Update(seconds);
    // A transition overrides the clip but leaves the frame flag set, so a frame change during it
    // takes effect in the first Update after it stops.
    if (m_pTransit != nullptr && m_pTransit->IsRunning()) {
        m_pTransit->Update(seconds);
        m_pTransit->Apply(m_key);
    } else if (m_pAnimSet != nullptr && HasFlag(FLAG_FRAME_CHANGED)) {
        // The whole part picks the key and the rest is the blend: frame 8.25 lies a quarter of the
        // way from key 8 to key 9.
        const int i = static_cast<int>(std::floor(m_fFrame));
        const CAnimKey2D* a = m_pAnimSet->GetKey(i);
        const CAnimKey2D* b = m_pAnimSet->GetKey(i + 1);
        if (a != nullptr) {
            // A clip that ends on the last key of the set holds it: there is no key after it.
            LerpKey2D(m_key, *a, b != nullptr ? *b : *a, m_fFrame - static_cast<float>(i));
        }
        ClearFlag(FLAG_FRAME_CHANGED);
    }
    RefreshMatrix();
}

void CBodyImage::TransitTo(const CAnimKey2D& key, float seconds, ENUM_INTERPOLATION curve) {
    if (seconds <= 0.0f) {
        delete m_pTransit;
        m_pTransit = nullptr;
        m_key = key;
        return;
    }
    if (m_pTransit == nullptr) {
        m_pTransit = new CTransitKey2D();
    }
    // Starting from the current key lets a new target replace a running transition without a jump.
    m_pTransit->m_keyStart = m_key;
    m_pTransit->m_keyEnd = key;
    m_pTransit->Begin(seconds);
    m_pTransit->SetParam(curve);
}

const Matrix4& CBodyImage::RefreshMatrix() {
    Matrix4& m = *this;
    const float rotation = WrapAngle(m_key.rot);
    float x = m_fX + m_key.x;
    float y = m_fY + m_key.y;
    if (m_pParent != nullptr) {
        // Both positions are in the same coordinates, and the parent's matrix adds its own back: a
        // parent at 100 and a child at 130 leave a local step of 30.
        x -= m_pParent->m_fX;
        y -= m_pParent->m_fY;
        SetFlag(FLAG_PARENT_PENDING);
    }
    m = glm::translate(Matrix4(1.0f), Vector3(x + m_fPivotX, y + m_fPivotY, 0.0f));
    // Applied after the turn, so it stretches along the fixed axes; the scale below acts along the
    // picture's own.
    m = glm::scale(m, Vector3(m_key.postScaleX, m_key.postScaleY, 1.0f));
    if (std::fabs(rotation) > kBodyImageMinRotation) {
        // A turn in the xy plane only: z keeps the identity's row and column exactly.
        Matrix4 turn(1.0f);
        turn[0][0] = turn[1][1] = std::cos(rotation);
        turn[0][1] = std::sin(rotation);
        turn[1][0] = -turn[0][1];
        m = m * turn;
    }
    m = glm::scale(m, Vector3(m_key.scaleX, m_key.scaleY, 1.0f));
    m = glm::translate(m, Vector3(-m_fPivotX, -m_fPivotY, 0.0f));
    return m;
}

const Matrix4& CBodyImage::GetWorldMatrix() {
    if (m_pParent != nullptr && HasFlag(FLAG_PARENT_PENDING)) {
        static_cast<Matrix4&>(*this) = m_pParent->GetWorldMatrix() * static_cast<const Matrix4&>(*this);
        // Cleared so that a second call does not multiply the parent in again. If the parent moves
        // later, RefreshMatrix must rebuild the local matrix first.
        ClearFlag(FLAG_PARENT_PENDING);
    }
    return *this;
}

void CBodyImage::Render(const CShape* shape) {
    if (m_pTexture == nullptr) {
        return;
    }
    const float alpha = CWinUI::s_pWinDrawing != nullptr ? CWinUI::s_pWinDrawing->m_fAlpha : 1.0f;
    // Alpha scales all four channels, which fits the premultiplied colour that the default blend
    // factors expect.
    Vector4 color = Vector4(m_key.r, m_key.g, m_key.b, m_key.a) * alpha;
    if (m_pParent != nullptr) {
        const CAnimKey2D& p = m_pParent->m_key;
        color *= Vector4(p.r, p.g, p.b, p.a);
    }
    plat::gl::api().glBlendFunc(m_nBlendSrc, m_nBlendDst);
    CAppEngine::m_pRenderEngine->DrawTexture2D(m_pTexture, *this, color, shape);
}

// The caller owns the new body. The matrix is not copied, so the clone needs an Update or
// RefreshMatrix before it is drawn.
CBodyImage* CBodyImage::Clone() const {
    auto* clone = new CBodyImage(m_pTexture);
    clone->m_fFPS = m_fFPS;
    clone->m_fX = m_fX;
    clone->m_fY = m_fY;
    clone->m_fPivotX = m_fPivotX;
    clone->m_fPivotY = m_fPivotY;
    clone->m_key = m_key;
    clone->m_nBlendSrc = m_nBlendSrc;
    clone->m_nBlendDst = m_nBlendDst;
    if (m_pAnimSet != nullptr) {
        // Comes after the key is copied, so that a clip that is found starts from its own first
        // frame.
        clone->SetAnim(m_pAnimSet, "");
    }
    return clone;
}

}  // namespace Hollo3D
