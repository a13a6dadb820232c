#pragma once
// The clear layer under a popover that covers the rest of the window: a tap on it closes the
// popover through the callback it was given.

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace plat::ui {

class PopoverBackground : public View {
public:
    static std::shared_ptr<PopoverBackground> create(const Rect& frame, std::function<void()> tappedOutside);
    PopoverBackground(const Rect& frame, std::function<void()> tappedOutside)
        : View(frame), m_tappedOutside(std::move(tappedOutside)) {}
    std::string className() const override { return "UIDimmingView"; }

    void touchesEnded(const Touches& touches, const Event& event) override;
    // The popover it sits under, for the driver to tap beside.
    Rect popoverFrame() const { return m_popoverFrame; }
    void setPopoverFrame(const Rect& frame) { m_popoverFrame = frame; }

private:
    std::function<void()> m_tappedOutside;
    Rect m_popoverFrame;
};

}  // namespace plat::ui
