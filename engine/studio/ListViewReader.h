#pragma once
// Fills a list view from a UI file node: everything the scroll-view reader fills, then the list's
// direction, the alignment of its items and the spacing between them. A JSON node without them
// gives a horizontal list aligned to the top without spacing; a binary node keeps the list's own
// values for those it lacks. One instance for the process.

#include "engine/studio/ScrollViewReader.h"

namespace lumostudio {

class ListViewReader : public ScrollViewReader {
public:
    static ListViewReader* getInstance();

    void setPropsFromJson(lumo2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void setPropsFromBinary(lumo2d::ui::Widget* widget, const UibLoader* loader, const UibNode* options) override;

private:
    ListViewReader() = default;
};

}  // namespace lumostudio
