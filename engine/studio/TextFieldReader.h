#pragma once
// Fills a text field from a UI file node: placeholder, text, font size and name, touch size, the
// length limit and the password mask. A JSON node without its own keys gives the text "Text Tield"
// at size 20 in "微软雅黑", no limit and no mask, and sets the placeholder and the touch size only
// when it names them (the touch size only with both sides); its limit and mask style apply only
// with their switches on. A binary node applies each attribute it carries as it meets it, except
// the text, which comes last so that the limit and the mask apply in any order. One instance for
// the process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class TextFieldReader : public WidgetReader {
public:
    static TextFieldReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    TextFieldReader() = default;
};

}  // namespace lumostudio
