#pragma once
// Fills a char-map text from a UI file node: its text, char-map image (a file beside the UI file),
// cell size and start character, all given to the widget in one call. JSON defaults: "12345678",
// cells of 24 x 32, the start character of code 0. A char map named by anything but a file sets
// nothing; a binary node without a char map sets nothing of its own either. One instance for the
// process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class TextAtlasReader : public WidgetReader {
public:
    static TextAtlasReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    TextAtlasReader() = default;
};

}  // namespace lumostudio
