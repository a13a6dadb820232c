#pragma once
// Text drawn with a bitmap font from a .fnt file. The text may come before the font: it is held and
// shown once a font file arrives. With a size of its own the widget stretches the label to fill it.
// Main thread only.

#include "engine/ui/Widget.h"

#include <string>

namespace lumo2d {
class Label;
}

namespace lumo2d::ui {

class TextBMFont : public Widget {
public:
    static TextBMFont* create();

    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // An empty name is ignored. A file the label cannot read still counts as set.
    void setFntFile(const std::string& fileName);
    const std::string& getFntFile() const { return m_fntFileName; }
    void setString(const std::string& text);
    const std::string& getString() const { return m_stringValue; }
    void labelBMFontScaleChangedWithSize();

protected:
    TextBMFont() = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Label* m_labelBMFontRenderer = nullptr;  // a protected child
    bool m_fntFileHasInit = false;
    std::string m_fntFileName;
    std::string m_stringValue;
    bool m_labelBMFontRendererAdaptDirty = true;
};

}  // namespace lumo2d::ui
