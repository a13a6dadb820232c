#pragma once
// Fills a check box from a UI file node: its five images (box, selected box, cross, and the two
// disabled ones). Files carry no selected state. One instance for the process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class CheckBoxReader : public WidgetReader {
public:
    static CheckBoxReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    CheckBoxReader() = default;
};

}  // namespace lumostudio
