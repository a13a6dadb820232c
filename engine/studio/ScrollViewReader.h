#pragma once
// Fills a scroll view from a UI file node: everything the panel reader fills, then the inner
// container's size, the scroll direction and bouncing. A JSON node without them gives a 200 x 200
// container scrolling vertically without bounce; a binary node keeps the container's current value
// for each side it lacks and the view's direction and bounce unless it names them. The list-view
// reader runs this one first. One instance for the process.

#include "engine/studio/LayoutReader.h"

namespace lumostudio {

class ScrollViewReader : public LayoutReader {
public:
    static ScrollViewReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

protected:
    ScrollViewReader() = default;
};

}  // namespace lumostudio
