#pragma once
// Fills a bitmap-font text from a UI file node: its font file (a file beside the UI file; a font
// named any other way sets no font) and its text, which the widget keeps until it has a font. One
// instance for the process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class TextBMFontReader : public WidgetReader {
public:
    static TextBMFontReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    TextBMFontReader() = default;
};

}  // namespace lumostudio
