#pragma once
// The 2D body behind every picture: a textured quad at a position, turned and scaled around a
// pivot by its current key, drawn with its blend factors, optionally under a parent body and
// optionally moving towards a target key over time. It holds one cache reference on its texture.

#include "game3d/core/CAnimKey2D.h"
#include "game3d/core/CBodyAnim.h"
#include "game3d/core/CTransition.h"
#include "game3d/core/Vectormath.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace Hollo3D {

class CShape;
class CTexture;
class CTransitKey2D;

class CBodyImage : public CBodyAnim, public Matrix4 {
public:
    // The factors new bodies blend with.
    static inline uint32_t s_nDefaultBlendSrc = GL_ONE;
    static inline uint32_t s_nDefaultBlendDst = GL_ONE_MINUS_SRC_ALPHA;

    explicit CBodyImage(CTexture* texture);
    ~CBodyImage() override;
    CBodyImage(const CBodyImage&) = delete;
    CBodyImage& operator=(const CBodyImage&) = delete;

    // The clip first, then a running transition, else the clip's key; then RefreshMatrix.
    void Update(double seconds) override;
    // Seconds of 0 or less: the key at once, any transition dropped.
    virtual void TransitTo(const CAnimKey2D& key, float seconds, ENUM_INTERPOLATION curve);

    // T(position + offset) T(pivot) S(post-scale) R(rotation) S(scale) T(-pivot); under a parent
    // the parent's position comes off and the parent's matrix is combined by GetWorldMatrix.
    const Matrix4& RefreshMatrix();
    const Matrix4& GetWorldMatrix();
    // The texture through the shape (null: its own quad), in the key's colour times the drawn
    // window's alpha and the parent's colour. A body without a texture draws nothing.
    void Render(const CShape* shape);
    // Same texture, rate, place, key and blending; no transition, no parent and, unless the set
    // has a clip of the empty name, no animation.
    CBodyImage* Clone() const;

    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fPivotX = 0.0f;
    float m_fPivotY = 0.0f;
    CAnimKey2D m_key;
    CTexture* m_pTexture = nullptr;  // one cache reference held
    uint32_t m_nBlendSrc = s_nDefaultBlendSrc;
    uint32_t m_nBlendDst = s_nDefaultBlendDst;
    CTransitKey2D* m_pTransit = nullptr;  // owned
    CBodyImage* m_pParent = nullptr;      // not owned
};

}  // namespace Hollo3D
