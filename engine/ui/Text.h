#pragma once
// One run of text drawn through a label: a named system font, or a TrueType file when the name is
// an existing file (chosen anew at every name change). The two kinds keep their sizes apart in the
// label. A new Text reports "Thonburi" and 10 but draws with the label's own defaults until a font
// name or size is set. With a size of its own the widget stretches the label to fill it at the next
// visit; while pressed, with touch scale on, the label grows by 0.5 on both axes. Main thread only.

#include "engine/2d/FontDefinition.h"
#include "engine/ui/Widget.h"

#include <cstdint>
#include <string>

namespace lumo2d {
class Label;
}

namespace lumo2d::ui {

class Text : public Widget {
public:
    enum class Type : int32_t { SYSTEM = 0, TTF = 1 };

    static Text* create();

    using Widget::init;
    virtual bool init(const std::string& text, const std::string& fontName, int fontSize);

    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    // The label's size, brought up to date.
    Size getVirtualRendererSize() const override;

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(int size);
    int getFontSize() const { return m_fontSize; }
    Type getType() const { return m_type; }
    // Each side truncated to whole points.
    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTouchScaleChangeEnabled(bool enabled) { m_touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return m_touchScaleChangeEnabled; }
    // Fits the label to the content size (see above).
    void labelScaleChangedWithSize();

protected:
    Text() = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override {}
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    bool m_touchScaleChangeEnabled = false;
    float m_normalScaleValueX = 1.0f;
    float m_normalScaleValueY = 1.0f;
    std::string m_fontName = "Thonburi";
    int m_fontSize = 10;
    float m_onSelectedScaleOffset = 0.5f;
    Label* m_labelRenderer = nullptr;  // a protected child
    bool m_labelRendererAdaptDirty = true;
    Type m_type = Type::SYSTEM;

private:
    // The content size follows the label's, and the label is fitted again before the next visit.
    void updateSizeFromLabel();
};

}  // namespace lumo2d::ui
