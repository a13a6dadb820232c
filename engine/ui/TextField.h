#pragma once
// A one-line text field typed on the keyboard: a placeholder while empty ("input words here" in
// "Thonburi" at 20 until a font is set), an optional limit in characters and an optional password
// mask. A touch on the field opens the keyboard for it; a touch elsewhere that reaches the field
// closes it when the field has it. Keyboard steps are reported one frame later, at most one of each
// kind per frame, in the order attach, detach, insert, delete, to the selector and then the
// callback. Main thread only.

#include "engine/ui/Widget.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumo2d::ui {

class UILMTextField;

class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };

    using TextFieldCallback = std::function<void(Ref* sender, EventType type)>;
    using TextFieldSelector = void (Ref::*)(Ref* sender, EventType type);

    static TextField* create();

    std::string getDescription() const override;
    void onEnter() override;
    // Sends the keyboard steps heard since the last frame.
    void update(float delta) override;
    bool init() override;
    // Opens the keyboard when the touch hits the field, else runs onTouchOutside.
    bool onTouchBegan(Touch* touch, Event* event) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    void setPlaceHolder(const std::string& text);
    // A name that is an existing file is a TrueType font at the stored size; else a system font.
    void setFontName(const std::string& name);
    void setFontSize(int size);
    // Cut to the limit when it is on; in password mode inserted as if typed.
    void setText(const std::string& text);
    // The current text is not cut until the next setText or insertion.
    void setMaxLengthEnabled(bool enable);
    // Cuts the current text when the limit is on.
    void setMaxLength(int length);
    // The display changes at the next setText, insertion or deletion.
    void setPasswordEnabled(bool enable);
    // Kept here even when the renderer refuses it as a mask.
    void setPasswordStyleText(const char* styleText);
    // Kept only: the field's hit area is its content box.
    void setTouchSize(const Size& size);
    Size getTouchSize() const { return Size(m_touchWidth, m_touchHeight); }
    // The target is not retained.
    void addEventListener(Ref* target, TextFieldSelector selector);
    void addEventListener(const TextFieldCallback& callback) { m_eventCallback = callback; }

protected:
    TextField() = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    // Closes the keyboard when this field has it.
    virtual void onTouchOutside();

    void attachWithIMEEvent();
    void detachWithIMEEvent();
    void insertTextEvent();
    void deleteBackwardEvent();
    void textfieldRendererScaleChangedWithSize();

    UILMTextField* m_textFieldRenderer = nullptr;  // a protected child
    float m_touchWidth = 0.0f;
    float m_touchHeight = 0.0f;
    Ref* m_textFieldEventListener = nullptr;  // not retained
    TextFieldSelector m_textFieldEventSelector = nullptr;
    TextFieldCallback m_eventCallback;
    std::string m_passwordStyleText;
    bool m_textFieldRendererAdaptDirty = true;
    std::string m_fontName = "Thonburi";
    int32_t m_fontSize = 10;
    int32_t m_fontType = 0;  // 0 system font, 1 font file

private:
    void sendEvent(EventType type);
    // The layout is due and the content size follows the renderer's.
    void rendererChanged();
};

}  // namespace lumo2d::ui
