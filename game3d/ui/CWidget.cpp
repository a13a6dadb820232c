/*
 * Keeps a widget's rectangle, state and flags, and turns touches and time into state changes and
 * window commands. The touch handlers set the state, and a touch down starts a press timer; Update
 * counts that timer down while the widget is pressed and passes the widget to its window's
 * DoCommand. Draw builds the shape on first use and places it by matrix. Layout tags store plain
 * values, and LinkParent turns a parent UID into a link between images.
 */
#include "game3d/ui/CWidget.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/MathHelpers.h"
#include "game3d/render/IRenderEngine.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/CWinUI.h"
#include "game3d/ui/LayoutTags.h"
#include "game3d/ui/WidgetStateKeys.h"
#include "platform/gl/GLFunctions.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Hollo3D {

namespace {

// Reloads the press timer of a long press without repeat: it fires once.
constexpr double kWidgetNeverAgain = 36000000.0;
constexpr int kWidgetShapeVertices = 12;
constexpr float kWidgetShapeRadius = 10.0f;

}  // namespace

CWidget::CWidget(CWinUI* owner) : m_pOwner(owner) {}

CWidget::~CWidget() {
    delete m_pShape;
}

// CopyFrom brings the source's UID along, so the new one is written after it. The caller owns the
// clone, which has no shape until one is created.
CWidget* CWidget::Clone(uint32_t uid) {
    auto* clone = new CWidget(m_pOwner);
    clone->CopyFrom(*this);
    clone->m_nUID = uid;
    return clone;
}

// The shape stays behind because each widget deletes its own; copying the pointer would have it
// deleted twice.
void CWidget::CopyFrom(const CWidget& other) {
    m_nUID = other.m_nUID;
    m_nType = other.m_nType;
    m_fX = other.m_fX;
    m_fY = other.m_fY;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_dPressTimer = other.m_dPressTimer;
    m_nFlags = other.m_nFlags;
    m_fLineWidth = other.m_fLineWidth;
    m_fShadowX = other.m_fShadowX;
    m_fShadowY = other.m_fShadowY;
    m_nParentUID = other.m_nParentUID;
    m_nSoundUID = other.m_nSoundUID;
    m_pOwner = other.m_pOwner;
}

CWinUI* CWidget::CommandWindow() {
    // The cast holds only if the window tag is set on real CWinUI objects; nothing checks it at
    // run time.
    return m_nType == kTagWindow ? static_cast<CWinUI*>(this) : m_pOwner;
}

void CWidget::Update(double dt) {
    if (GetState() != STATE_PRESSED || (m_nFlags & (WIDGET_LONG_PRESS | WIDGET_REPEAT)) == 0) {
        return;
    }
    m_dPressTimer -= dt;
    if (m_dPressTimer >= 0.0) {
        return;
    }
    // The timer is reloaded, not added to, so an overshoot is dropped and a large dt does not send
    // several commands. With both bits set, the first command waits 1.0 and later ones 0.15 each.
    m_dPressTimer = (m_nFlags & WIDGET_REPEAT) != 0 ? kRepeatSeconds : kWidgetNeverAgain;
    CWinUI* window = CommandWindow();
    if (m_nType == kTagButton || m_nType == kTagCheck) {
        // A visible blink: the image moves a little towards its normal key and back.
        if (SetState(STATE_NORMAL)) {
            // In the normal state the base Update returns at its first test, so there this nested
            // call neither uses up the timer nor sends a command.
            Update(0.2);
        }
        SetState(STATE_PRESSED);
    }
    if (window != nullptr) {
        window->DoCommand(this);
    }
}

void CWidget::Draw() {
    const uint32_t style = m_nFlags & WIDGET_PLACEHOLDER;
    if (style == 0) {
        return;
    }
    if (m_pShape == nullptr) {
        CreateShape(kWidgetShapeVertices, kWidgetShapeRadius);
    }
    Matrix4 m(1.0f);
    Vector4 base(1.0f);
    if (const CAnimKey2D* key = GetColor()) {
        const float halfWidth = static_cast<float>(m_nWidth) / 2.0f;
        const float halfHeight = static_cast<float>(m_nHeight) / 2.0f;
        // The last translation acts first: the shape is centred on the origin, scaled, then moved
        // into place. At width 100 and scaleX 0.9 the left edge lands 5 to the right of m_fX, and
        // the right edge moves in by 5 as well.
        m = glm::translate(m, Vector3(m_fX + halfWidth, m_fY + halfHeight, 0.0f));
        m = glm::scale(m, Vector3(key->scaleX, key->scaleY, 1.0f));
        m = glm::translate(m, Vector3(-halfWidth, -halfHeight, 0.0f));
        base = Vector4(key->r, key->g, key->b, key->a);
    } else {
        m = glm::translate(m, Vector3(m_fX, m_fY, 0.0f));
    }
    const float alpha = CWinUI::s_pWinDrawing != nullptr ? CWinUI::s_pWinDrawing->m_fAlpha : 1.0f;
    IRenderEngine* engine = CAppEngine::m_pRenderEngine;
    const CTexture* white = CAppEngine::m_pTexWhite;
    if ((style & WIDGET_SHADOW) != 0) {
        const Matrix4 shadow = glm::translate(Matrix4(1.0f), Vector3(m_fShadowX, m_fShadowY, 0.0f)) * m;
        engine->DrawTexture2D(white, shadow, Vector4(0.25f, 0.25f, 0.25f, 1.0f) * (0.5f * alpha), m_pShape);
    }
    // GL_ONE adds the source colour without weighting it by its alpha, so a fade has to scale all
    // four components, as multiplying whole vectors by alpha does.
    plat::gl::api().glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if ((style & WIDGET_FILL) != 0) {
        engine->DrawTexture2D(white, m, BytesToColor(m_pShape->m_nColor) * base * alpha, m_pShape);
    }
    if ((style & WIDGET_OUTLINE) != 0) {
        const uint32_t primitive = m_pShape->m_nPrimitive;
        // The outline uses the same vertices, which already go round the edge, so only the
        // primitive is swapped; it is put back for the next fill.
        m_pShape->m_nPrimitive = GL_LINE_LOOP;
        plat::gl::api().glLineWidth(m_fLineWidth);
        engine->DrawTexture2D(white, m, BytesToColor(m_pShape->m_nColorLine) * alpha, m_pShape);
        m_pShape->m_nPrimitive = primitive;
    }
}

bool CWidget::OnTouchDown(int /*x*/, int /*y*/) {
    m_dPressTimer = (m_nFlags & WIDGET_LONG_PRESS) != 0 ? kLongPressSeconds : kRepeatSeconds;
    return SetState(STATE_PRESSED);
}

bool CWidget::OnTouchMove(int /*x*/, int /*y*/, CWidget* widgetUnderTouch) {
    // Off the widget the timer stops with its remaining time, and sliding back on resumes it
    // instead of starting again.
    return SetState(widgetUnderTouch == this ? STATE_PRESSED : STATE_NORMAL);
}

bool CWidget::OnTouchUp() {
    return SetState(STATE_NORMAL);
}

bool CWidget::HitTest(int x, int y, int margin) {
    // A positive margin widens the rectangle on every side; the left and top edges count as
    // inside, the right and bottom as outside. With m_fX = 100, width 50 and margin 10, x hits
    // from 90 to 159.
    const float left = static_cast<float>(x + margin);
    const float top = static_cast<float>(y + margin);
    const float right = static_cast<float>(x - margin);
    const float bottom = static_cast<float>(y - margin);
    return left >= m_fX && top >= m_fY && right < m_fX + static_cast<float>(m_nWidth) &&
           bottom < m_fY + static_cast<float>(m_nHeight);
}

bool CWidget::SetState(int state) {
    const uint32_t value = static_cast<uint32_t>(state) & WIDGET_STATE_MASK;
    if (GetState() == value) {
        return false;
    }
    m_nFlags = (m_nFlags & ~WIDGET_STATE_MASK) | value;
    return true;
}

const CAnimKey2D* CWidget::GetColor() {
    return GetState() == STATE_DISABLED ? &g_keyDisabled : &g_keyNormal;
}

void CWidget::SetCheck(bool checked) {
    m_nFlags = checked ? (m_nFlags | WIDGET_CHECKED) : (m_nFlags & ~WIDGET_CHECKED);
}

void CWidget::Show(bool visible, float /*fadeSeconds*/) {
    m_nFlags = visible ? (m_nFlags | WIDGET_VISIBLE) : (m_nFlags & ~WIDGET_VISIBLE);
}

void CWidget::SetPos(float x, float y) {
    m_fX = x;
    m_fY = y;
}

CShape* CWidget::CreateShape(int vertexCount, float cornerRadius) {
    delete m_pShape;
    m_pShape = new CShape(vertexCount, GL_TRIANGLE_FAN);
    const float width = static_cast<float>(m_nWidth);
    const float height = static_cast<float>(m_nHeight);
    m_pShape->BuildRoundRect(0.0f, 0.0f, width, height, cornerRadius);
    m_pShape->SetTexFromPositions(0.0f, 0.0f, width, height);
    const CBodyImage* image = GetBodyImage();
    if (image != nullptr && image->m_pTexture != nullptr && image->m_pTexture->m_bFlip != 0) {
        for (SPoint2D& tex : m_pShape->m_vTex) {
            tex.y = 1.0f - tex.y;
        }
    }
    return m_pShape;
}

void CWidget::SetShape(uint32_t style, float lineWidth, float shadowX, float shadowY) {
    m_nFlags = (m_nFlags & ~WIDGET_PLACEHOLDER) | (style & WIDGET_PLACEHOLDER);
    m_fLineWidth = lineWidth;
    m_fShadowX = shadowX;
    m_fShadowY = shadowY;
}

void CWidget::SetAlign(int horizontal, int vertical) {
    auto factors = [](int code) {
        if (code == 2) {
            return std::pair{0.5f, -0.5f};
        }
        if (code == 4) {
            return std::pair{1.0f, -1.0f};
        }
        return std::pair{0.0f, 0.0f};
    };
    float parentWidth = 0.0f;
    float parentHeight = 0.0f;
    if (m_nType == kTagWindow) {
        const CWinUI* window = static_cast<CWinUI*>(this);
        parentWidth = static_cast<float>(window->GetDesignWidth());
        parentHeight = static_cast<float>(window->GetDesignHeight());
    } else if (m_pOwner != nullptr) {
        const CWidget* owner = m_pOwner;
        parentWidth = static_cast<float>(owner->m_nWidth);
        parentHeight = static_cast<float>(owner->m_nHeight);
    }
    const auto [ph, oh] = factors(horizontal);
    const auto [pv, ov] = factors(vertical);
    // For a parent 800 wide and a widget 200 wide, code 2 gives 400 - 100 = 300 and code 4 gives
    // 800 - 200 = 600. Without an owner the parent size is 0.
    SetPos(parentWidth * ph + static_cast<float>(m_nWidth) * oh,
           parentHeight * pv + static_cast<float>(m_nHeight) * ov);
}

int CWidget::LinkParent(uint32_t parentUID) {
    CWidget* parent = m_pOwner != nullptr ? m_pOwner->GetWidget(parentUID) : nullptr;
    int steps = 0;
    if (parent != nullptr) {
        m_nParentUID = parentUID;
        // One lookup per step; as many steps as there are children means the chain loops.
        const int limit = static_cast<int>(m_pOwner->m_children.size());
        steps = 1;
        // If the parent has one parent of its own, and that one has none, steps goes from 1 to 2.
        // A UID that finds no widget ends the chain uncounted, because the break skips the
        // increment.
        for (CWidget* link = parent; link->m_nParentUID != 0; ++steps) {
            link = m_pOwner->GetWidget(link->m_nParentUID);
            if (link == nullptr) {
                break;
            }
            if (steps >= limit) {
                parent = nullptr;
                steps = 0;
                break;
            }
        }
    }
    CBodyImage* image = GetBodyImage();
    if (parent == nullptr) {
        m_nParentUID = 0;
        if (image != nullptr) {
            image->m_pParent = nullptr;
        }
        return 0;
    }
    if (image != nullptr) {
        CBodyImage* parentImage = parent->GetBodyImage();
        bool loops = false;
        // Image links are followed separately from UIDs; if the parent's chain already leads to
        // this image, the old image parent is kept and the step count is still returned.
        for (const CBodyImage* link = parentImage; link != nullptr && !loops; link = link->m_pParent) {
            loops = link == image;
        }
        if (!loops) {
            image->m_pParent = parentImage;
        }
    }
    return steps;
}

bool CWidget::ReadTag(CIObasic& io, const char* token) {
    if (IsLayoutTag(token, "*TM_XY")) {
        io.ReadFloat2(&m_fX, &m_fY);
    } else if (IsLayoutTag(token, "*TM_WH")) {
        io.ReadInt2(&m_nWidth, &m_nHeight);
    } else if (IsLayoutTag(token, "*NODE_PARENT")) {
        m_nParentUID = io.ReadUID('\'');
    } else if (IsLayoutTag(token, "*ID_SOUND")) {
        m_nSoundUID = io.ReadUID('\'');
    } else if (IsLayoutTag(token, "*COMMENT")) {
        char comment[kLayoutTokenSize];
        io.ReadDelimited(comment, sizeof comment, '"');
        m_strComment = comment;
    } else {
        return false;
    }
    return true;
}

}  // namespace Hollo3D
