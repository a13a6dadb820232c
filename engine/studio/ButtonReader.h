#pragma once
// Fills a button from a UI file node: nine-slice, the normal, pressed and disabled images, cap
// insets, size, title text, colour, size and font. A JSON node without its own keys still sets the
// title colour white, size 14 and the font "微软雅黑"; a binary node sets only what it carries, but
// always ends with the title colour (white for each component it lacks) and, when nine-slice is
// on, with its cap insets and its "scale9Width" x "scale9Height" (0 for each one absent). One
// instance for the process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class ButtonReader : public WidgetReader {
public:
    static ButtonReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    ButtonReader() = default;
};

}  // namespace lumostudio
