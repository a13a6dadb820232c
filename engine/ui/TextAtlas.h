#pragma once
// Text drawn from a char map: one image of equal cells, the first showing the start character and
// each further cell the next code. The start code is the start string's first byte as a signed
// char, so a UTF-8 lead byte gives a negative code. Every setProperty rebuilds the label's char map.
// With a size of its own the widget stretches the label to fill it. Main thread only.

#include "engine/ui/Widget.h"

#include <string>

namespace lumo2d {
class Label;
}

namespace lumo2d::ui {

class TextAtlas : public Widget {
public:
    static TextAtlas* create();

    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    const std::string& getString() const { return m_stringValue; }
    const std::string& getCharMapFileName() const { return m_charMapFileName; }
    int getItemWidth() const { return m_itemWidth; }
    int getItemHeight() const { return m_itemHeight; }
    const std::string& getStartCharMap() const { return m_startCharMap; }
    void labelAtlasScaleChangedWithSize();

protected:
    TextAtlas() = default;

    void onSizeChanged() override;
    void initRenderer() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Label* m_labelAtlasRenderer = nullptr;  // a protected child
    std::string m_stringValue;
    std::string m_charMapFileName;
    int m_itemWidth = 0;
    int m_itemHeight = 0;
    std::string m_startCharMap;
    bool m_labelAtlasRendererAdaptDirty = true;
};

}  // namespace lumo2d::ui
