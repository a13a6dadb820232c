#pragma once
// Fills a text widget from a UI file node: touch scale, text, font size and name, text area and
// alignments. A font name is first looked for in the UI file's folder and otherwise used as given
// (a system font unless it names an existing file). A JSON node sets the text area only when it
// has both of its sides; a binary node sets each side as it meets it. One instance for the process.

#include "engine/studio/WidgetReader.h"

namespace lumo2d::ui {
class Text;
}

namespace lumostudio {

class TextReader : public WidgetReader {
public:
    static TextReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

    // The text area when JSON options have both "areaWidth" and "areaHeight", then "hAlignment" and
    // "vAlignment" when present.
    static void setAreaAndAlignmentsFromJson(lumo2d::ui::Text* text, const rapidjson::Value& options);

private:
    TextReader() = default;
};

}  // namespace lumostudio
