#pragma once
// Fills an image view from a UI file node: its image, nine-slice, size and cap insets. A JSON
// nine-slice node without them is 80 x 80 with insets (0, 0, 1, 1). In a binary node the sizes of
// "scale9Width" and "scale9Height" apply at once, and the node's common size then replaces them.
// One instance for the process.

#include "engine/studio/WidgetReader.h"

namespace lumostudio {

class ImageViewReader : public WidgetReader {
public:
    static ImageViewReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    ImageViewReader() = default;
};

}  // namespace lumostudio
