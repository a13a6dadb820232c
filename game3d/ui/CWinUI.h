#pragma once
// The engine's window: a widget of type "wUI" holding an ordered list of child widgets (the front
// is drawn last and hit first), its own projection of a virtual design screen onto the display, a
// timed move or fade, and a close result. Open windows form a stack through the owner field: the
// application updates the top of it each frame (and below while a window keeps them updating),
// draws the visible part, and hands each touch down it until a modal window or the window that
// owns the captured widget. A window is used as a window, never handed out as a widget.

#include "game3d/core/CTransition.h"
#include "game3d/core/Vectormath.h"
#include "game3d/ui/CWidget.h"

#include <cstdint>
#include <vector>

namespace Hollo3D {

class CAppEngine;
class CScene;
class CBodyImage;
class CTexture;
class CTouchTracker;
class CTransitPosition;
class CWidgetAscii;
class CWidgetPicture;
class CWidgetProgress;
class CWidgetSlider;
class CWidgetText;

class CWinUI : private CWidget {
    friend class CWidget;

public:
    using ChildList = std::vector<CWidget*>;
    using CloseCallback = void (*)(int result);

    // Window flag bits, beside the widget's.
    static constexpr uint32_t WIN_KEEP_BELOW_VISIBLE = 0x10000;
    static constexpr uint32_t WIN_KEEP_BELOW_UPDATING = 0x20000;
    static constexpr uint32_t WIN_CLIP_SCROLL = 0x40000;
    static constexpr uint32_t WIN_PINCH_ZOOM = 0x80000;
    static constexpr uint32_t WIN_CLOSING = 0x100000;
    static constexpr int32_t RESULT_NONE = 1;
    static constexpr int32_t RESULT_MODAL = 16;
    static constexpr int32_t RESULT_OPEN = 17;
    static constexpr float kCloseSeconds = 0.2f;

    // Reads the ui2 layout of the file; none, or one that does not load, leaves the window empty.
    explicit CWinUI(const char* layoutFile = nullptr);
    ~CWinUI() override;

    using CWidget::GetState;
    using CWidget::m_fX;
    using CWidget::m_fY;
    using CWidget::m_nFlags;
    using CWidget::m_nHeight;
    using CWidget::m_nUID;
    using CWidget::m_nWidth;
    using CWidget::m_pOwner;
    using CWidget::SetAlign;

    // Long press of the window itself, the children, the transition, the end of a close, the scene.
    void Update(double dt) override;
    // Children from the back of the list to the front, then the scene.
    void Draw() override;
    CWinUI* GetWindow() override { return this; }

    // The scene's viewport, the matrix, then Update(0).
    virtual void OnSize();
    // With the clipping bit only: the GL scissor box over the rectangle at the design origin.
    virtual void SetScissor();
    virtual void DrawDebug();
    virtual void ResetAnims();
    virtual bool OnTouch(CTouchTracker& tracker);
    virtual bool OnDrag(CTouchTracker& tracker);
    virtual void OnDragEnd(int phase, float dx, float dy, double dt);
    virtual bool OnPinch(CTouchTracker& tracker);
    virtual void OnTapEmpty() {}
    // The command hook: a completed tap, a long press or repeat, a slider on the move.
    virtual void DoCommand(CWidget* /*widget*/) {}
    // Calls the close callback with the result.
    virtual void OnClose();
    virtual void SetPosition(float x, float y, float rotation);
    virtual void SetPivotPosition(float x, float y, float rotation);
    virtual void SetRotation(float radians);
    // Puts the window on top of the stack (off it first when it is on it).
    virtual void Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible);
    // Animated: the window stays on the stack until its transition ends, then OnClose; false.
    // Otherwise off the stack at once, OnClose; whether it was on the stack.
    virtual bool Close(int result, bool animate);
    virtual void MoveTo(int x, int y, ENUM_INTERPOLATION kind, float seconds, float alpha, float rotation);
    virtual void FadeTo(ENUM_INTERPOLATION kind, float fromAlpha, float toAlpha, float seconds);

    // On the stack and, unless anyState, not closing.
    bool IsOpen(bool anyState) const;
    // Clones the source widgets whose UID + offset no child has yet, moved by (dx, dy); 0.
    int CloneWidgets(const ChildList& source, uint32_t uidOffset, float dx, float dy);
    // The design size (the display's where 0 or less), divided by the zoom with the pinch bit.
    void GetDesignSize(float& width, float& height) const;
    void RefreshMatrix();
    // Clamped to the zoom limits; the window's size becomes the clip size over the zoom.
    void SetZoom(float zoom);
    void SetClipSize(int32_t width, int32_t height);
    // Limits a scroll position to the content (beyond it by overshoot times the excess); true when
    // it was inside on both axes.
    bool ConstrainScroll(Vector3& position, float overshoot) const;
    void FitScreen();
    void FitWidth(bool centre);
    void FitHeight(bool centre);
    // The design size from the display in points: itself, half of it, or scaled up so that its
    // shorter side is minimumSide.
    void FitMinSize(int minimumSide);

    // A ui2 layout file read into the window, its folder the current directory meanwhile (image
    // names are relative to it): the number of widget blocks read, or -1 when the file does not
    // load or is no ui2 layout.
    int LoadUI2(const char* file);
    // A ui2 text into the window: the widget blocks read (duplicates included), each appended to
    // the children; -1, nothing read, when the first token is not "*UI2_FORMAT".
    int ReadUI2(CIObasic& io);

    // The first child with the UID, front to back.
    CWidget* GetWidget(uint32_t uid);
    // The first child with the UID when its type tag is the one named, else null.
    CWidgetPicture* GetWidgetPicture(uint32_t uid);
    CWidgetAscii* GetWidgetAscii(uint32_t uid);
    CWidgetProgress* GetWidgetProgress(uint32_t uid);
    CWidgetSlider* GetWidgetSlider(uint32_t uid);
    CWidgetText* GetWidgetText(uint32_t uid);
    // The child's image body, or null.
    CBodyImage* GetWidgetBodyImage(uint32_t uid);
    // Each does nothing when no child has the UID.
    void ShowWidget(uint32_t uid, bool visible, float fadeSeconds);
    void EnableWidget(uint32_t uid, bool enable);
    void CheckWidget(uint32_t uid, bool checked);
    void SetWidgetShape(uint32_t uid, uint32_t style);
    // A text widget ("txt") draws the text, a digits widget ("asc") shows it; other widgets are
    // left alone.
    void SetWidgetText(uint32_t uid, const char* text);
    // A progress widget ("pgs") runs from the value it shows towards value over seconds, then
    // shows value clamped to [0, 1].
    void SetWidgetProgress(uint32_t uid, float value, float seconds);
    // A picture ("pic"), check box ("chk"), progress widget ("pgs") or button ("btn") of that size
    // at the front of the children; with a texture, an image pivoted at the texture's centre. Null,
    // nothing added, for another tag or a UID a child already has.
    CWidget* AddWidget(uint32_t typeTag, uint32_t uid, int width, int height, CTexture* texture);
    // A button on the cached texture of the image file (clamped, no mipmaps), or without an image.
    CWidget* AddWidgetButton(uint32_t uid, int width, int height, const char* imageFile);
    // A text widget of that size at the front of the children, its texture made and the text, when
    // given, drawn; UIDs 1000 to 1029 stack at (0, 20 per UID above 1000). Null, nothing added, for
    // a UID a child already has.
    CWidgetText* AddWidgetText(uint32_t uid, int width, int height, const char* text);
    // UIDs base .. base + count - 1: only the selected one is checked.
    void CheckRadioGroup(uint32_t base, int count, int selected);
    // The first of the group with the checked bit, or -1.
    int GetCheckedInGroup(uint32_t base, int count);
    // To the front (drawn last, hit first) or the end; false without such a child.
    bool SetWidgetOrder(uint32_t uid, bool toFront);
    // The visible, touchable child under a point in window units; the window itself for a disabled
    // child or its own area; null outside.
    CWidget* WidgetAt(float x, float y);

    // The design size, the display's in pixels where 0 or less is stored.
    int32_t GetDesignWidth() const;
    int32_t GetDesignHeight() const;

    // The stack, from the top. Each returns the number of windows it reached.
    static int UpdateWindows(double dt);
    static int OnSizeWindows();
    static int DrawWindows(bool debug);
    static int TouchWindows(CTouchTracker& tracker);

    static inline CWinUI* s_pWinDrawing = nullptr;  // the window being drawn
    static inline CWinUI* s_pWinStack = nullptr;    // the top of the open-window stack

    float m_fDesignX = 0.0f;  // design origin: the layout's position, the clipping corner
    float m_fDesignY = 0.0f;
    int32_t m_nDesignWidth = 800;
    int32_t m_nDesignHeight = 600;
    CScene* m_pScene = nullptr;  // not owned
    CloseCallback m_pCloseCallback = nullptr;
    float m_fPivotX = 0.0f;
    float m_fPivotY = 0.0f;
    float m_fRotation = 0.0f;
    float m_fAlpha = 1.0f;
    float m_fZoom = 1.0f;
    float m_fZoomMin = 0.25f;
    float m_fZoomMax = 4.0f;
    float m_fScrollX = 0.0f;  // lowest scroll position of the content
    float m_fScrollY = 0.0f;
    int32_t m_nContentWidth = 2000;
    int32_t m_nContentHeight = 1500;
    int32_t m_nClipWidth = 0;
    int32_t m_nClipHeight = 0;
    float m_fDragX = 0.0f;
    float m_fDragY = 0.0f;
    float m_fOvershoot = 0.3f;
    float m_fFlingTime = 0.7f;
    bool m_bFlinging = false;
    CTransitPosition* m_pTransit = nullptr;  // owned, made by the first MoveTo or FadeTo
    char m_szName[32] = {};
    ChildList m_children;  // owned
    Matrix4 m_matrix{1.0f};
    Matrix4 m_matrixInv{1.0f};
    int32_t m_nResult = RESULT_NONE;

private:
    // The application when there is one: it holds the touches.
    static CAppEngine* App();
    // Off the stack when it is on it; whether it was.
    bool RemoveFromStack();
    // A display pixel to window units.
    Vector3 ToWindow(float x, float y) const;
    CWidget* GetWidgetOfType(uint32_t uid, uint32_t typeTag);
    // Draws the widget's rectangle as a line loop.
    void DrawOutline(float x, float y, int32_t width, int32_t height, float corner, const Vector4& color,
                     float lineWidth);
    void DrawCapturedLabel();
    bool IsTransitRunning() const;
    void ReadWindowBlock(CIObasic& io);
    // A new widget of a ui2 kind tag; null for any other token.
    CWidget* MakeLayoutWidget(const char* kind);
    void ReadWidgetBlock(CIObasic& io, CWidget* widget);
};

}  // namespace Hollo3D
