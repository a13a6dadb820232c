#pragma once
// Fills a page view from a UI file node exactly as the panel reader fills a panel; the page view
// ignores the layout type. One instance for the process.

#include "engine/studio/LayoutReader.h"

namespace lumostudio {

class PageViewReader : public LayoutReader {
public:
    static PageViewReader* getInstance();

private:
    PageViewReader() = default;
};

}  // namespace lumostudio
