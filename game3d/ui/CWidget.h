#pragma once
// The base of every element of a window: a rectangle in its window's units (origin top left, y
// down) with a four-character id, a state (normal, over, pressed, disabled) and flag bits. A
// plain widget draws only its placeholder shape. Held long enough, a widget with the long-press or
// the repeat bit sends its window the command a tap would.

#include "game3d/core/CAnimKey2D.h"
#include "game3d/io/CIObasic.h"

#include <cstdint>
#include <string>

namespace Hollo3D {

class CBodyImage;
class CShape;
class CTexture;
class CWinUI;

class CWidget {
public:
    // States, in the low four flag bits.
    static constexpr uint32_t STATE_NORMAL = 1;
    static constexpr uint32_t STATE_OVER = 2;
    static constexpr uint32_t STATE_PRESSED = 3;
    static constexpr uint32_t STATE_DISABLED = 4;
    static constexpr uint32_t WIDGET_STATE_MASK = 0xF;
    static constexpr uint32_t WIDGET_CHECKED = 0x10;
    static constexpr uint32_t WIDGET_TOUCHABLE = 0x40;
    static constexpr uint32_t WIDGET_VISIBLE = 0x80;
    static constexpr uint32_t WIDGET_SHADOW = 0x100;
    static constexpr uint32_t WIDGET_OUTLINE = 0x200;
    static constexpr uint32_t WIDGET_FILL = 0x400;
    static constexpr uint32_t WIDGET_PLACEHOLDER = 0x700;
    static constexpr uint32_t WIDGET_LONG_PRESS = 0x1000;
    static constexpr uint32_t WIDGET_REPEAT = 0x2000;
    static constexpr uint32_t kTagPlain = MakeUID("non");
    static constexpr uint32_t kTagButton = MakeUID("btn");
    static constexpr uint32_t kTagCheck = MakeUID("chk");
    static constexpr uint32_t kTagWindow = MakeUID("wUI");
    static constexpr double kLongPressSeconds = 1.0;
    static constexpr double kRepeatSeconds = 0.15;

    explicit CWidget(CWinUI* owner);
    virtual ~CWidget();
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    // A widget of the same class and owner with this one's data, under the UID.
    virtual CWidget* Clone(uint32_t uid);
    // Long press and repeat.
    virtual void Update(double dt);
    // The placeholder shape: shadow, fill and outline as the flags ask.
    virtual void Draw();
    virtual bool Query() { return false; }
    virtual bool OnTouchDown(int x, int y);
    virtual bool OnTouchMove(int x, int y, CWidget* widgetUnderTouch);
    virtual bool OnTouchUp();
    virtual bool HitTest(int x, int y, int margin);
    // False, nothing changed, when the widget is already in that state.
    virtual bool SetState(int state);
    // The display key of the current state.
    virtual const CAnimKey2D* GetColor();
    virtual void SetCheck(bool checked);
    virtual void Show(bool visible, float fadeSeconds);
    virtual void SetPos(float x, float y);
    virtual CBodyImage* GetBodyImage() { return nullptr; }
    virtual void SetTexture(CTexture* /*texture*/) {}
    virtual CWinUI* GetWindow() { return m_pOwner; }
    // Consumes the arguments of one layout tag the widget's kind accepts; false, nothing read,
    // for any other token. The base takes position, size, parent and sound UIDs and the comment.
    virtual bool ReadTag(CIObasic& io, const char* token);

    // Everything but the shape and the comment.
    void CopyFrom(const CWidget& other);
    // A rounded rectangle of the widget's size, replacing any shape before.
    CShape* CreateShape(int vertexCount, float cornerRadius);
    // style: bits of WIDGET_PLACEHOLDER only.
    void SetShape(uint32_t style, float lineWidth, float shadowX, float shadowY);
    // Codes: 2 centre, 4 right or bottom, anything else left or top of the parent area.
    void SetAlign(int horizontal, int vertical);
    // Makes the image of the owner's child with that UID the parent of this widget's image. The
    // length of the parent chain; 0, with parent UID 0, when there is no such child or the chain
    // loops.
    int LinkParent(uint32_t parentUID);

    uint32_t GetState() const { return m_nFlags & WIDGET_STATE_MASK; }

    uint32_t m_nUID = MakeUID("----");
    uint32_t m_nType = kTagPlain;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    double m_dPressTimer = 0.0;
    uint32_t m_nFlags = STATE_NORMAL | WIDGET_VISIBLE;
    CShape* m_pShape = nullptr;  // owned
    float m_fLineWidth = 1.0f;
    float m_fShadowX = 0.0f;
    float m_fShadowY = 0.0f;
    std::string m_strComment;
    uint32_t m_nParentUID = 0;
    uint32_t m_nSoundUID = 0;
    CWinUI* m_pOwner = nullptr;  // not owned; a window's link in the open-window stack

private:
    // The window the widget's commands go to: itself when it is one, else its owner.
    CWinUI* CommandWindow();
};

}  // namespace Hollo3D
