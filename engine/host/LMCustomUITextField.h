#pragma once
// The native text field of a handset edit box: its text keeps a margin of 5 engine points from
// every edge, in view points.

#include "platform/ui/TextField.h"

#include <memory>
#include <string>

namespace lumo2d::ui {

class LMCustomUITextField : public plat::ui::TextField {
public:
    static std::shared_ptr<LMCustomUITextField> create(const plat::ui::Rect& frame = {});

    using TextField::TextField;
    std::string className() const override { return "LMCustomUITextField"; }

    plat::ui::Rect textRectForBounds(const plat::ui::Rect& bounds) const override;
    plat::ui::Rect editingRectForBounds(const plat::ui::Rect& bounds) const override {
        return textRectForBounds(bounds);
    }
};

}  // namespace lumo2d::ui
