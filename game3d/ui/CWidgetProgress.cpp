/*
 * Shows a value as the filled part of a bar or a pie. AnimateTo starts a run, Update advances it,
 * and Draw asks GetShownValue for the value of the moment and builds the geometry from it. The bar
 * and pie shapes are shared by all progress widgets, so Draw rebuilds positions, and for an image
 * the texture mapping too, on every call.
 */
#include "game3d/ui/CWidgetProgress.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/render/IRenderEngine.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/LayoutTags.h"

#include <GLES2/gl2.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Hollo3D {

namespace {

// The centre, the twelve o'clock point and up to five corners.
constexpr int kProgressPieVertices = 7;
constexpr float kProgressPi = std::numbers::pi_v<float>;

}  // namespace

CWidgetProgress::CWidgetProgress(CWinUI* owner) : CWidgetPicture(owner) {
    m_nType = kTagProgress;
}

CWidget* CWidgetProgress::Clone(uint32_t uid) {
    auto* clone = new CWidgetProgress(m_pOwner);
    clone->CopyPictureFrom(*this, uid);
    // A running animation is not copied, so a clone made halfway through holds the final value.
    clone->m_nDirection = m_nDirection;
    std::copy(std::begin(m_vFillColor), std::end(m_vFillColor), clone->m_vFillColor);
    clone->m_fValue = m_fValue;
    return clone;
}

CShape& CWidgetProgress::BarShape() {
    // Made on first use, freed at exit.
    static CShape bar(4, GL_TRIANGLE_FAN);
    return bar;
}

CShape& CWidgetProgress::PieShape() {
    static CShape pie(kProgressPieVertices, GL_TRIANGLE_FAN);
    return pie;
}

void CWidgetProgress::Update(double dt) {
    CWidgetPicture::Update(dt);
    if (IsAnimating()) {
        m_transit.Update(dt);
    }
}

void CWidgetProgress::AnimateTo(float value, float seconds) {
    // Read before the curve restarts, so a new call during a run continues from the value on
    // screen without a jump. From 0.2 towards 1.5, a progress of 0.5 shows 0.85, and once the run
    // ends the stored value 1 is shown.
    m_fStart = GetShownValue();
    m_fTarget = value;
    m_transit.Begin(seconds);
    m_fValue = std::clamp(value, 0.0f, 1.0f);
}

float CWidgetProgress::GetShownValue() const {
    return IsAnimating() ? m_fStart + (m_fTarget - m_fStart) * m_transit.m_fProgress : m_fValue;
}

void CWidgetProgress::BuildPie(CShape& shape, float v, float width, float height, bool counterClockwise) {
    const float angle = v * 2.0f * kProgressPi;
    // The angle from twelve o'clock to the top right corner, seen from the centre: 45 degrees for
    // a square.
    const float a0 = std::atan(width / height);
    const float w = width;
    const float h = height;
    // Corners in the order the hand passes them, ending back at twelve o'clock.
    const float cornerAngles[5] = {a0, kProgressPi - a0, kProgressPi + a0, 2.0f * kProgressPi - a0, 2.0f * kProgressPi};
    const SPoint2D corners[5] = {{w, 0.0f}, {w, h}, {0.0f, h}, {0.0f, 0.0f}, {w / 2.0f, 0.0f}};
    std::vector<SPoint2D>& vert = shape.m_vVert;
    vert[0] = {w / 2.0f, h / 2.0f};
    vert[1] = {w / 2.0f, 0.0f};
    size_t next = 2;
    for (int k = 0; k < 5; ++k) {
        // A square of 100 at v = 0.25 passes the first corner (100, 0) and stops before the second
        // with the edge point (100, 50). At v = 1 or above all five corners are passed and the
        // whole box is filled.
        if (angle >= cornerAngles[k]) {
            vert[next++] = corners[k];
            continue;
        }
        // Where the hand leaves the box, on the edge before this corner.
        SPoint2D edge;
        // The side edges use the tangent a quarter turn on, because the plain tangent has no
        // finite value where the hand points straight sideways. Cases 0 and 4 both lie on the top
        // edge and share the default.
        switch (k) {
            case 1:
                edge = {w, (std::tan(angle + kProgressPi / 2.0f) * w + h) / 2.0f};
                break;
            case 2:
                edge = {(w - std::tan(angle) * h) / 2.0f, h};
                break;
            case 3:
                edge = {0.0f, (h - std::tan(angle + kProgressPi / 2.0f) * w) / 2.0f};
                break;
            default:
                edge = {(std::tan(angle) * h + w) / 2.0f, 0.0f};
                break;
        }
        // The vertex count is fixed, so the spare vertices repeat the edge point and their
        // triangles have no area.
        while (next < vert.size()) {
            vert[next++] = edge;
        }
        break;
    }
    // Only the positions are mirrored. Draw maps the texture from them afterwards, so the picture
    // itself is not reversed.
    if (counterClockwise) {
        for (SPoint2D& point : vert) {
            point.x = w - point.x;
        }
    }
}

void CWidgetProgress::Draw() {
    const CTexture* texture = m_pImage != nullptr ? m_pImage->m_pTexture : nullptr;
    // A textured image is filled at the texture's size, not at the widget's.
    const float w = texture != nullptr ? static_cast<float>(texture->m_nWidth) : static_cast<float>(m_nWidth);
    const float h = texture != nullptr ? static_cast<float>(texture->m_nHeight) : static_cast<float>(m_nHeight);
    const float v = GetShownValue();
    CShape* shape = nullptr;
    if (m_nDirection == PIE_CLOCKWISE || m_nDirection == PIE_COUNTER_CLOCKWISE) {
        shape = &PieShape();
        BuildPie(*shape, v, w, h, m_nDirection == PIE_COUNTER_CLOCKWISE);
    } else {
        float x = 0.0f;
        float y = 0.0f;
        float width = w;
        float height = h;
        switch (m_nDirection) {
            case FROM_RIGHT:
                // The right edge stays put while the bar grows: at v = 0.25 and a width of 200 it
                // starts at 150 and is 50 long.
                x = (1.0f - v) * w;
                width = v * w;
                break;
            case FROM_LEFT:
                width = v * w;
                break;
            case FROM_BOTTOM:
                y = (1.0f - v) * h;
                height = v * h;
                break;
            case FROM_TOP:
                height = v * h;
                break;
            default:
                break;
        }
        shape = &BarShape();
        shape->BuildRoundRect(x, y, width, height, 0.0f);
    }
    if (m_pImage != nullptr) {
        // Only the filled part of the texture shows.
        if (texture != nullptr && texture->m_bFlip != 0) {
            // The spans are the full size, not the filled one, so the texture is cropped and not
            // squeezed into the bar.
            shape->SetTexFromPositions(0.0f, -h, w, -h);
        } else {
            shape->SetTexFromPositions(0.0f, 0.0f, w, h);
        }
        m_pImage->Render(shape);
        return;
    }
    const Matrix4 model = glm::translate(Matrix4(1.0f), Vector3(m_fX, m_fY, 0.0f));
    const Vector4 colour(m_vFillColor[0], m_vFillColor[1], m_vFillColor[2], m_vFillColor[3]);
    CAppEngine::m_pRenderEngine->DrawTexture2D(CAppEngine::m_pTexWhite, model, colour, shape);
}

bool CWidgetProgress::ReadTag(CIObasic& io, const char* token) {
    if (CWidgetPicture::ReadTag(io, token)) {
        return true;
    }
    if (!IsLayoutTag(token, "*PROGRESS_TO")) {
        return false;
    }
    int direction = 0;
    if (io.ReadInt(&direction) == 1) {
        // A negative number wraps to a large unsigned one, which matches no direction and fills
        // the whole box. When no number can be read the old direction stays.
        m_nDirection = static_cast<uint32_t>(direction);
    }
    return true;
}

}  // namespace Hollo3D
