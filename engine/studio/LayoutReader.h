#pragma once
// Fills a panel from a UI file node: size (the window's when it adapts to the screen), clipping,
// background colours, gradient vector, opacity and type, background image with its nine-slice
// insets and tint, and the layout type. A JSON node without colours takes defaults that depend on
// the panel's class (page view, list view, scroll view, any other panel) and does not clip; a
// binary node applies only the switches it carries and black for each colour it lacks. The readers
// of the scroll, list and page views run this one first. One instance for the process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class LayoutReader : public WidgetReader {
public:
    static LayoutReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

protected:
    LayoutReader() = default;
};

}  // namespace lumostudio
