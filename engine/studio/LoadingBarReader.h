#pragma once
// Fills a loading bar from a UI file node: image, nine-slice with its cap insets, size, direction
// and percent. A JSON node without a percent fills the bar; a binary node keeps the bar's percent
// unless it names one, and applies its insets and percent after all its attributes, the insets
// only when the bar is nine-sliced by then. A percent the bar refuses is dropped by the bar. One
// instance for the process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class LoadingBarReader : public WidgetReader {
public:
    static LoadingBarReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    LoadingBarReader() = default;
};

}  // namespace lumostudio
