#pragma once
// The rule of a widget in a relative panel: a margin and an alignment, either inside the panel or
// beside the sibling whose relative name equals this rule's relative-to name. The relative name is
// the widget's own name for such references, apart from its node name.

#include "engine/ui/LayoutParameter.h"

#include <string>

namespace lumo2d::ui {

class RelativeLayoutManager;

class RelativeLayoutParameter : public LayoutParameter {
public:
    // 1-9 place the widget inside the panel; 10-21 beside the named sibling, with the named edge
    // or the centre lined up.
    enum class RelativeAlign : int {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER = 4,
        PARENT_CENTER = 5,
        PARENT_RIGHT_CENTER = 6,
        PARENT_BOTTOM_LEFT = 7,
        PARENT_BOTTOM_CENTER = 8,
        PARENT_BOTTOM_RIGHT = 9,
        ABOVE_LEFT_ALIGNED = 10,
        ABOVE_CENTERED = 11,
        ABOVE_RIGHT_ALIGNED = 12,
        LEFT_OF_TOP_ALIGNED = 13,
        LEFT_OF_CENTERED = 14,
        LEFT_OF_BOTTOM_ALIGNED = 15,
        RIGHT_OF_TOP_ALIGNED = 16,
        RIGHT_OF_CENTERED = 17,
        RIGHT_OF_BOTTOM_ALIGNED = 18,
        BELOW_LEFT_ALIGNED = 19,
        BELOW_CENTERED = 20,
        BELOW_RIGHT_ALIGNED = 21,
    };

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { m_relativeAlign = align; }
    RelativeAlign getAlign() const { return m_relativeAlign; }
    void setRelativeToWidgetName(const std::string& name) { m_relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return m_relativeWidgetName; }
    void setRelativeName(const std::string& name) { m_relativeLayoutName = name; }
    const std::string& getRelativeName() const { return m_relativeLayoutName; }
    // Whether the relative manager has placed the widget in its current pass.
    bool isPut() const { return m_put; }

    LayoutParameter* createCloneInstance() override;
    // The put flag is never copied.
    void copyProperties(LayoutParameter* model) override;

private:
    friend class RelativeLayoutManager;

    RelativeLayoutParameter() : LayoutParameter(Type::RELATIVE) {}

    RelativeAlign m_relativeAlign = RelativeAlign::NONE;
    std::string m_relativeWidgetName;
    std::string m_relativeLayoutName;
    bool m_put = false;
};

}  // namespace lumo2d::ui
