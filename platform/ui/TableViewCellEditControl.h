#pragma once
// The round mark an editing cell shows at its left edge; it answers UIKit's private class name.

#include "platform/ui/View.h"

namespace plat::ui {

class TableViewCellEditControl : public View {
public:
    using View::View;
    std::string className() const override { return "UITableViewCellEditControl"; }
};

}  // namespace plat::ui
