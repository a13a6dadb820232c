/*
 * Holds the window stack and what a window does with its children: update, draw, move, fade,
 * scroll, zoom and fit to the display. The stack is a list linked through m_pOwner, which for an
 * open window is the window below and for a child widget its window. Open puts a window on top,
 * and Close takes it out at once or lets Update do so after a transition. Drawing and touches go
 * through m_matrix and its inverse, which RefreshMatrix rebuilds from position, rotation and
 * design size. The static functions walk the stack once per frame or resize.
 */
#include "game3d/ui/CWinUI.h"

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/core/CTransitKey2D.h"
#include "game3d/core/CTransitPosition.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/MathHelpers.h"
#include "game3d/render/IRenderEngine.h"
#include "game3d/scene/CScene.h"
#include "game3d/ui/CShape.h"
#include "platform/gl/GLFunctions.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Hollo3D {

namespace {

// Below this a rotation counts as none.
constexpr float kWinUINoRotation = 1.19e-7f;
constexpr int kWinUIDebugTextWidth = 300;
constexpr int kWinUIDebugTextHeight = 20;

}  // namespace

// Null when there is no application or it is of another type, so callers test the result.
CAppEngine* CWinUI::App() {
    return dynamic_cast<CAppEngine*>(CAppEngine::m_pApp);
}

CWinUI::CWinUI(const char* layoutFile) : CWidget(nullptr) {
    m_nType = kTagWindow;
    m_nFlags |= WIDGET_TOUCHABLE;
    if (layoutFile != nullptr) {
        LoadUI2(layoutFile);
    }
}

CWinUI::~CWinUI() {
    // A finger still on one of the children must not keep a pointer to it.
    if (CAppEngine* app = App()) {
        app->CancelTouches(this);
    }
    // Must come before the rest goes, or the stack would keep a link to a deleted window.
    RemoveFromStack();
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        delete *it;
    }
    m_children.clear();
    // After the children, whose images may still hold references on textures until they are
    // deleted.
    ReleaseCacheVector(TextureCache(), true);
    delete m_pTransit;
}

int32_t CWinUI::GetDesignWidth() const {
    // Without a design size one unit is one display pixel.
    return m_nDesignWidth > 0 ? m_nDesignWidth : CAppEngine::m_nCurrWidth;
}

int32_t CWinUI::GetDesignHeight() const {
    return m_nDesignHeight > 0 ? m_nDesignHeight : CAppEngine::m_nCurrHeight;
}

void CWinUI::GetDesignSize(float& width, float& height) const {
    width = static_cast<float>(GetDesignWidth());
    height = static_cast<float>(GetDesignHeight());
    // A larger zoom shows fewer units: a design width of 640 at zoom 2 becomes 320, so the content
    // appears twice as large.
    if ((m_nFlags & WIN_PINCH_ZOOM) != 0) {
        width /= m_fZoom;
        height /= m_fZoom;
    }
}

// Maps window coordinates to clip space, first the rotation, then the position, then the
// projection. With a design width of 640, x = 0 goes to -1, 320 to 0 and 640 to 1; y is turned
// around so that 0 is at the top. The result is cached, so a changed position, design size or zoom
// takes effect at the next call.
void CWinUI::RefreshMatrix() {
    float width = 0.0f;
    float height = 0.0f;
    GetDesignSize(width, height);
    Matrix4 projection(1.0f);
    projection[0][0] = 2.0f / width;
    projection[1][1] = -2.0f / height;
    projection[3][0] = -1.0f;
    projection[3][1] = 1.0f;
    Matrix4 rotation(1.0f);
    if (std::fabs(WrapAngle(m_fRotation)) > kWinUINoRotation) {
        // Read from the last line up: move the pivot to the origin, turn, move it back. The pivot
        // point itself therefore stays where it is.
        rotation = glm::translate(Matrix4(1.0f), Vector3(m_fPivotX, m_fPivotY, 0.0f));
        rotation = glm::rotate(rotation, m_fRotation, Vector3(0.0f, 0.0f, 1.0f));
        rotation = glm::translate(rotation, Vector3(-m_fPivotX, -m_fPivotY, 0.0f));
    }
    m_matrix = projection * glm::translate(Matrix4(1.0f), Vector3(m_fX, m_fY, 0.0f)) * rotation;
    m_matrixInv = glm::inverse(m_matrix);
}

// The way back from a display pixel to window coordinates, for touches. Pixels are first brought
// to -1 to 1, with the top row at +1, and the inverse matrix undoes position, rotation and design
// scale together.
Vector3 CWinUI::ToWindow(float x, float y) const {
    const float width = static_cast<float>(CAppEngine::m_nCurrWidth);
    const float height = static_cast<float>(CAppEngine::m_nCurrHeight);
    const Vector4 ndc(2.0f * x / width - 1.0f, 1.0f - 2.0f * y / height, 0.0f, 1.0f);
    return Vector3(m_matrixInv * ndc);
}

bool CWinUI::IsTransitRunning() const {
    return m_pTransit != nullptr && m_pTransit->IsRunning();
}

void CWinUI::Update(double dt) {
    CWidget::Update(dt);
    for (CWidget* child : m_children) {
        child->Update(dt);
    }
    // A second pass, so that each child has had its update before the images are asked. The
    // returned matrix is not used here.
    for (CWidget* child : m_children) {
        if (CBodyImage* image = child->GetBodyImage()) {
            image->GetWorldMatrix();
        }
    }
    if (IsTransitRunning()) {
        m_pTransit->Update(dt);
        Vector4 value = m_pTransit->GetValue();
        if ((m_nFlags & WIN_CLIP_SCROLL) != 0 && m_fFlingTime > 0.0f && m_bFlinging) {
            // The allowed overshoot shrinks with the square of the time left. Halfway it is 0.3 *
            // 0.25 = 0.075, so 100 units past the edge show as 7.5; at the end it is 0 and the
            // content rests exactly on the edge.
            const float rest = 1.0f - m_pTransit->m_fProgress;
            Vector3 position(value.x, value.y, 0.0f);
            ConstrainScroll(position, 0.3f * rest * rest);
            value.x = position.x;
            value.y = position.y;
        }
        // The transition packs x, y, rotation and alpha into one vector, in the order MoveTo and
        // FadeTo put them in.
        SetPosition(value.x, value.y, value.z);
        // The else below makes closing wait: the window leaves the stack in the first update that
        // finds the transition finished.
        m_fAlpha = value.w;
    } else if ((m_nFlags & WIN_CLOSING) != 0) {
        RemoveFromStack();
        OnClose();
    }
    if (m_pScene != nullptr) {
        m_pScene->Update(static_cast<float>(dt));
    }
}

void CWinUI::Draw() {
    IRenderEngine* engine = CAppEngine::m_pRenderEngine;
    engine->Begin2D(m_matrix);
    SetScissor();
    // Backwards, so the first child in the list is drawn last and lies on top.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        CWidget* child = *it;
        const CBodyImage* image = child->GetBodyImage();
        // A hidden child is still drawn while its image's transition runs; otherwise a fade-out
        // would vanish at its first frame.
        const bool fading = image != nullptr && image->m_pTransit != nullptr && image->m_pTransit->IsRunning();
        if ((child->m_nFlags & WIDGET_VISIBLE) != 0 || fading) {
            child->Draw();
        }
    }
    if (m_pScene != nullptr) {
        engine->SetLight(&m_pScene->m_light);
        // Clearing the depth buffer puts the 3D scene in front of whatever has been drawn before
        // it.
        plat::gl::api().glClear(GL_DEPTH_BUFFER_BIT);
        engine->RenderScene(m_pScene);
    }
}

void CWinUI::OnSize() {
    if (m_pScene != nullptr) {
        m_pScene->GetMainCamera()->SetViewport(0, 0, CAppEngine::m_nCurrWidth, CAppEngine::m_nCurrHeight);
    }
    RefreshMatrix();
    // A step of no time lets the children settle on the new matrix before the next frame.
    Update(0.0);
}

void CWinUI::SetScissor() {
    if ((m_nFlags & WIN_CLIP_SCROLL) == 0) {
        return;
    }
    const float displayWidth = static_cast<float>(CAppEngine::m_nCurrWidth);
    const float displayHeight = static_cast<float>(CAppEngine::m_nCurrHeight);
    float designWidth = 0.0f;
    float designHeight = 0.0f;
    GetDesignSize(designWidth, designHeight);
    // m_matrix adds the window's position, so it is subtracted here. The clip box thereby stays at
    // its design position while the content scrolls under it.
    const Vector4 ndc = m_matrix * Vector4(m_fDesignX - m_fX, m_fDesignY - m_fY, 0.0f, 1.0f);
    const float x = displayWidth * (ndc.x + 1.0f) / 2.0f;
    const float y = displayHeight * (1.0f - ndc.y) / 2.0f;
    // With pinch zoom the design width has been divided by the zoom too, so the zoom cancels out:
    // a clip width of 300 in a design of 640 on a display of 1280 gives 600 pixels at any zoom.
    const float width = static_cast<float>(m_nClipWidth) / m_fZoom * displayWidth / designWidth;
    const float height = static_cast<float>(m_nClipHeight) / m_fZoom * displayHeight / designHeight;
    // Begin2D has bound the frame with the scissor test on, the box over all of it.
    plat::gl::api().glScissor(static_cast<GLint>(x + 0.5f), static_cast<GLint>(displayHeight - y - height + 0.5f),
                              static_cast<GLsizei>(width + 0.5f), static_cast<GLsizei>(height + 0.5f));
}

void CWinUI::DrawOutline(float x, float y, int32_t width, int32_t height, float corner, const Vector4& color,
                         float lineWidth) {
    CShape shape(8, GL_LINE_LOOP);
    shape.BuildRoundRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), corner);
    plat::gl::api().glLineWidth(lineWidth);
    CAppEngine::m_pRenderEngine->DrawTexture2D(CAppEngine::m_pTexWhite,
                                               glm::translate(Matrix4(1.0f), Vector3(x, y, 0.0f)), color, &shape);
}

void CWinUI::DrawDebug() {
    CAppEngine::m_pRenderEngine->Begin2D(m_matrix);
    SetScissor();
    const bool clips = (m_nFlags & WIN_CLIP_SCROLL) != 0;
    // The same corner that SetScissor uses, so the frame of a clipping window marks its clip box.
    const float x = clips ? m_fDesignX - m_fX : 0.0f;
    const float y = clips ? m_fDesignY - m_fY : 0.0f;
    const Vector4 frame = clips ? Vector4(1.0f, 0.0f, 0.0f, 1.0f) : Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    DrawOutline(x, y, m_nWidth, m_nHeight, 5.0f, frame, 4.0f);
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        const CWidget* child = *it;
        Vector4 color(0.5f, 0.5f, 0.5f, 1.0f);
        if ((child->m_nFlags & WIDGET_VISIBLE) != 0) {
            // Green takes touches, magenta is visible without taking them, grey is hidden.
            color = (child->m_nFlags & WIDGET_TOUCHABLE) != 0 ? Vector4(0.0f, 1.0f, 0.0f, 1.0f)
                                                              : Vector4(1.0f, 0.0f, 1.0f, 1.0f);
        }
        DrawOutline(child->m_fX, child->m_fY, child->m_nWidth, child->m_nHeight, 10.0f, color * 0.8f, 1.0f);
    }
}

// Labels the widget held by the first touch when it belongs to this window. Relies on the matrix
// that DrawDebug has just set with Begin2D, so it has to follow that call.
void CWinUI::DrawCapturedLabel() {
    CAppEngine* app = App();
    CWidget* widget = app != nullptr ? app->GetTouch(0).m_pWidget : nullptr;
    if (widget == nullptr || widget->GetWindow() != this) {
        return;
    }
    if (CAppEngine::m_pTexDebug == nullptr) {
        // Engine-wide and outside the texture cache: the application deletes it.
        CAppEngine::m_pTexDebug = new CTextureDC(kWinUIDebugTextWidth, kWinUIDebugTextHeight);
        CAppEngine::m_pTexDebug->m_textRequest.m_nFlags |= STextRequest::TEXT_OUTLINE;
        CAppEngine::m_pTexDebug->m_textRequest.m_fFontSize = 16.0f;
        CAppEngine::m_pTexDebug->SetText("Debug");
    }
    // The UID holds its characters from the lowest byte up: 0x646C73 prints as "sld". The added
    // zero ends the text.
    const char uid[5] = {static_cast<char>(widget->m_nUID & 0xFF), static_cast<char>((widget->m_nUID >> 8) & 0xFF),
                         static_cast<char>((widget->m_nUID >> 16) & 0xFF),
                         static_cast<char>((widget->m_nUID >> 24) & 0xFF), 0};
    char text[96];
    std::snprintf(text, sizeof text, "%s => XY(%d, %d), WH(%d, %d)", uid, static_cast<int>(widget->m_fX),
                  static_cast<int>(widget->m_fY), widget->m_nWidth, widget->m_nHeight);
    CAppEngine::m_pTexDebug->SetText(text);
    CAppEngine::m_pRenderEngine->DrawTexture2D(CAppEngine::m_pTexDebug,
                                               glm::translate(Matrix4(1.0f), Vector3(widget->m_fX, widget->m_fY, 0.0f)),
                                               Vector4(1.0f), nullptr);
}

void CWinUI::ResetAnims() {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (CBodyImage* image = (*it)->GetBodyImage()) {
            image->ResetAnim();
        }
    }
}

// The callback gets the result that Close stored, which after an animated close may be many frames
// old.
void CWinUI::OnClose() {
    if (m_pCloseCallback != nullptr) {
        m_pCloseCallback(m_nResult);
    }
}

void CWinUI::SetPosition(float x, float y, float rotation) {
    m_fX = x;
    m_fY = y;
    SetRotation(rotation);
}

void CWinUI::SetPivotPosition(float x, float y, float rotation) {
    // Places the window so that its pivot lies on (x, y) whatever the rotation: with a pivot of
    // (50, 20) and a target of (300, 200) the position is (250, 180).
    SetPosition(x - m_fPivotX, y - m_fPivotY, rotation);
}

void CWinUI::SetRotation(float radians) {
    m_fRotation = radians;
    RefreshMatrix();
}

bool CWinUI::RemoveFromStack() {
    // Walks the links themselves and not the windows, so the top of the stack needs no case of its
    // own. A window that is not on the stack keeps its m_pOwner and gives false.
    for (CWinUI** link = &s_pWinStack; *link != nullptr; link = &(*link)->m_pOwner) {
        if (*link == this) {
            *link = m_pOwner;
            m_pOwner = nullptr;
            return true;
        }
    }
    return false;
}

void CWinUI::Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) {
    if (CAppEngine* app = App()) {
        app->CancelTouches(nullptr);
    }
    // Dropping WIN_CLOSING cancels an animated close that is still under way.
    m_nFlags &= ~(WIN_KEEP_BELOW_UPDATING | WIN_KEEP_BELOW_VISIBLE | WIN_CLOSING);
    m_nFlags |= (keepBelowUpdating ? WIN_KEEP_BELOW_UPDATING : 0) | (keepBelowVisible ? WIN_KEEP_BELOW_VISIBLE : 0);
    // Taking the window out first makes opening an open one move it to the top. Linked in twice,
    // it would become its own owner and the walks over the stack would not end.
    RemoveFromStack();
    m_pOwner = s_pWinStack;
    s_pWinStack = this;
    m_nResult = modal ? RESULT_MODAL : RESULT_OPEN;
    // The display may have changed while the window was off the stack, where OnSizeWindows does
    // not reach it.
    OnSize();
}

// An animated close sets the flag and returns false; Update finishes it later. An immediate one
// returns whether the window was on the stack, and OnClose runs in either case.
bool CWinUI::Close(int result, bool animate) {
    if (CAppEngine* app = App()) {
        app->CancelTouches(this);
    }
    m_nResult = result;
    if (animate) {
        if (!IsTransitRunning()) {
            // A fade from the alpha to the same alpha changes nothing visible and serves as a
            // timer. A transition already running, such as a fade the caller has started, is left
            // to finish.
            FadeTo(0, m_fAlpha, m_fAlpha, kCloseSeconds);
        }
        m_nFlags |= WIN_CLOSING;
        return false;
    }
    // Closing now: an earlier animated close must not end in a second OnClose.
    m_nFlags &= ~WIN_CLOSING;
    Update(kCloseSeconds);
    const bool wasOpen = RemoveFromStack();
    OnClose();
    return wasOpen;
}

// Starts from the present position, rotation and alpha, so a move that interrupts another goes on
// from where the window is.
void CWinUI::MoveTo(int x, int y, ENUM_INTERPOLATION kind, float seconds, float alpha, float rotation) {
    if (m_pTransit == nullptr) {
        m_pTransit = new CTransitPosition();
    }
    m_pTransit->StartMove(Vector4(m_fX, m_fY, m_fRotation, m_fAlpha),
                          Vector4(static_cast<float>(x), static_cast<float>(y), rotation, alpha), kind, seconds);
}

void CWinUI::FadeTo(ENUM_INTERPOLATION kind, float fromAlpha, float toAlpha, float seconds) {
    if (m_pTransit == nullptr) {
        m_pTransit = new CTransitPosition();
    }
    m_pTransit->StartFade(Vector4(m_fX, m_fY, m_fRotation, m_fAlpha), kind, fromAlpha, toAlpha, seconds);
}

bool CWinUI::IsOpen(bool anyState) const {
    for (const CWinUI* window = s_pWinStack; window != nullptr; window = window->m_pOwner) {
        if (window == this) {
            // With anyState false, a window in the middle of an animated close no longer counts as
            // open.
            return anyState || (m_nFlags & WIN_CLOSING) == 0;
        }
    }
    return false;
}

// The source has to be another list than this window's own, which grows during the walk. A widget
// whose shifted UID is taken is left out: with an offset of 100, widget 5 becomes 105 unless 105
// exists. The result is 0 in each case.
int CWinUI::CloneWidgets(const ChildList& source, uint32_t uidOffset, float dx, float dy) {
    for (CWidget* widget : source) {
        const uint32_t uid = widget->m_nUID + uidOffset;
        if (GetWidget(uid) != nullptr) {
            continue;
        }
        CWidget* clone = widget->Clone(uid);
        clone->SetPos(clone->m_fX + dx, clone->m_fY + dy);
        // Clone gives the copy its source's owner, so it is assigned to this window here.
        clone->m_pOwner = this;
        m_children.push_back(clone);
    }
    return 0;
}

void CWinUI::SetZoom(float zoom) {
    const float z = std::clamp(zoom, m_fZoomMin, m_fZoomMax);
    // Design position and size shrink as the zoom grows, which keeps the clip box in place on the
    // display: from zoom 1 to 2, x = 100 becomes 50 and a clip width of 300 becomes 150. m_fZoom
    // is set last because the ratio needs the old value.
    m_fDesignX *= m_fZoom / z;
    m_fDesignY *= m_fZoom / z;
    m_nWidth = static_cast<int32_t>(static_cast<float>(m_nClipWidth) / z);
    m_nHeight = static_cast<int32_t>(static_cast<float>(m_nClipHeight) / z);
    m_fZoom = z;
}

void CWinUI::SetClipSize(int32_t width, int32_t height) {
    m_nClipWidth = width;
    m_nClipHeight = height;
}

// Holds a scroll position within the content and tells whether it was inside beforehand. An
// overshoot of 0 stops it at the edge; a fraction lets that part of the excess through.
bool CWinUI::ConstrainScroll(Vector3& position, float overshoot) const {
    const float o = std::max(overshoot, 0.0f);
    auto axis = [o](float& value, float lo, int32_t content, int32_t window) {
        if (content < 1) {
            return true;
        }
        // Scrolling moves the window to negative positions, hence p = -value. With lo = 0, content
        // 1000 and window 300, hi is 700; a value of -800 with an overshoot of 0.3 becomes -(700 +
        // 30) = -730. Content smaller than the window leaves a single allowed position.
        const float hi = lo + static_cast<float>(std::max(content - window, 0));
        float p = -value;
        const bool inside = p >= lo && p <= hi;
        if (p < lo) {
            p = lo + o * (p - lo);
        } else if (p > hi) {
            p = hi + o * (p - hi);
        }
        value = -p;
        return inside;
    };
    // Both axes are worked out before they are combined, as a direct && would leave y
    // unconstrained whenever x was outside.
    const bool insideX = axis(position.x, m_fScrollX - m_fDesignX, m_nContentWidth, m_nWidth);
    const bool insideY = axis(position.y, m_fScrollY - m_fDesignY, m_nContentHeight, m_nHeight);
    return insideX && insideY;
}

void CWinUI::FitWidth(bool centre) {
    const int32_t displayWidth = CAppEngine::m_nCurrWidth;
    const int32_t displayHeight = CAppEngine::m_nCurrHeight;
    if (GetDesignWidth() == displayWidth || GetDesignHeight() == displayHeight || displayHeight == 0) {
        return;
    }
    const int32_t old = GetDesignWidth();
    // Keeps the design height and gives the width the display's proportions: a design of 960 x 640
    // on 1920 x 1080 becomes 1137 wide. The product is taken in 64 bits so that large sizes do not
    // overflow.
    m_nDesignWidth = static_cast<int32_t>(static_cast<int64_t>(displayWidth) * GetDesignHeight() / displayHeight);
    if (centre) {
        // Half of the added width moves the old design area to the middle: (1137 - 960) / 2 =
        // 88.5.
        m_fX = static_cast<float>(m_nDesignWidth - old) / 2.0f;
        m_fDesignX = m_fX;
    }
    RefreshMatrix();
}

void CWinUI::FitHeight(bool centre) {
    const int32_t displayWidth = CAppEngine::m_nCurrWidth;
    const int32_t displayHeight = CAppEngine::m_nCurrHeight;
    if (GetDesignWidth() == displayWidth || GetDesignHeight() == displayHeight || displayWidth == 0) {
        return;
    }
    const int32_t old = GetDesignHeight();
    // The counterpart of FitWidth: the width stays and the height follows the display.
    m_nDesignHeight = static_cast<int32_t>(static_cast<int64_t>(displayHeight) * GetDesignWidth() / displayWidth);
    if (centre) {
        m_fY = static_cast<float>(m_nDesignHeight - old) / 2.0f;
        m_fDesignY = m_fY;
    }
    RefreshMatrix();
}

void CWinUI::FitScreen() {
    const float display = static_cast<float>(CAppEngine::m_nCurrWidth) / static_cast<float>(CAppEngine::m_nCurrHeight);
    const float design = static_cast<float>(GetDesignWidth()) / static_cast<float>(GetDesignHeight());
    // The side that has room to spare is the one extended, so the whole design area stays visible.
    // A display of 1.78 against a design of 1.5 widens the design.
    if (display > design) {
        FitWidth(true);
    } else {
        FitHeight(true);
    }
}

// Chooses a design size whose shorter side is at least the minimum, with the display's
// proportions. For 640, a display of 1440 x 2560 at content scale 1 is halved to 720 x 1280, 1080
// x 1920 is kept, and 320 x 480 grows to 640 x 960.
void CWinUI::FitMinSize(int minimumSide) {
    const int32_t w = static_cast<int32_t>(static_cast<float>(CAppEngine::m_nCurrWidth) / CAppEngine::m_fContentScale);
    const int32_t h = static_cast<int32_t>(static_cast<float>(CAppEngine::m_nCurrHeight) / CAppEngine::m_fContentScale);
    const int32_t m = std::min(w, h);
    // A display without a size yet would lead to a division by zero below.
    if (m <= 0) {
        return;
    }
    if (m >= minimumSide) {
        const int32_t divisor = m >= 2 * minimumSide ? 2 : 1;
        m_nDesignWidth = w / divisor;
        m_nDesignHeight = h / divisor;
    } else {
        m_nDesignWidth = w * minimumSide / m;
        m_nDesignHeight = h * minimumSide / m;
    }
    RefreshMatrix();
}

int CWinUI::UpdateWindows(double dt) {
    int count = 0;
    for (CWinUI* window = s_pWinStack; window != nullptr;) {
        // Read before Update, which may take the window off the stack and clear its m_pOwner.
        CWinUI* below = window->m_pOwner;
        window->Update(dt);
        ++count;
        if ((window->m_nFlags & WIN_KEEP_BELOW_UPDATING) == 0) {
            break;
        }
        window = below;
    }
    return count;
}

int CWinUI::OnSizeWindows() {
    int count = 0;
    // Covered windows are resized as well, so their matrices are right when they come into view
    // again.
    for (CWinUI* window = s_pWinStack; window != nullptr; window = window->m_pOwner) {
        window->OnSize();
        ++count;
    }
    return count;
}

// Collects from the top down to the first window that hides what is below, then draws in reverse
// so that the top window comes last. A window that is not visible is skipped when drawing but
// still counted.
int CWinUI::DrawWindows(bool debug) {
    std::vector<CWinUI*> drawn;
    for (CWinUI* window = s_pWinStack; window != nullptr; window = window->m_pOwner) {
        drawn.push_back(window);
        if ((window->m_nFlags & WIN_KEEP_BELOW_VISIBLE) == 0) {
            break;
        }
    }
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        CWinUI* window = *it;
        if ((window->m_nFlags & WIDGET_VISIBLE) == 0) {
            continue;
        }
        // Tells code called from Draw which window is being drawn; CWinHUD takes its alpha from
        // it. It is null again outside this loop.
        s_pWinDrawing = window;
        if (debug) {
            window->DrawDebug();
            window->DrawCapturedLabel();
        } else {
            window->Draw();
        }
    }
    s_pWinDrawing = nullptr;
    if (CAppEngine::m_pRenderEngine != nullptr) {
        CAppEngine::m_pRenderEngine->EndDraw();
    }
    return static_cast<int>(drawn.size());
}

}  // namespace Hollo3D
