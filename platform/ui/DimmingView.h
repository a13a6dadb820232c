#pragma once
// The shade under a form or page sheet: it covers the rest of the window, darkens it as the
// handset does, and takes every touch that falls beside the sheet, so nothing behind it answers.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace plat::ui {

class DimmingView : public View {
public:
    static constexpr double kDimmedAlpha = 0.4;

    static std::shared_ptr<DimmingView> create(const Rect& frame);
    explicit DimmingView(const Rect& frame);
    std::string className() const override { return "UIDimmingView"; }

    void touchesBegan(const Touches&, const Event&) override {}
    void touchesMoved(const Touches&, const Event&) override {}
    void touchesEnded(const Touches&, const Event&) override {}
    void touchesCancelled(const Touches&, const Event&) override {}
};

}  // namespace plat::ui
