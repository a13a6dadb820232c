#pragma once
// Where a controller presented as a popover points: a source view and a rectangle in it, or a bar
// item, with the arrow directions allowed. On a pad a tap outside the popover dismisses it and
// tells the delegate.

#include "platform/ui/Geometry.h"

#include <memory>

namespace plat::ui {

class BarButtonItem;
class PopoverPresentationController;
class View;

class PopoverPresentationControllerDelegate {
public:
    virtual ~PopoverPresentationControllerDelegate() = default;
    // After a tap outside closed the popover; never after a dismissal by code.
    virtual void popoverPresentationControllerDidDismissPopover(PopoverPresentationController& /*controller*/) {}
};

enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1,
    PopoverArrowDirectionDown = 2,
    PopoverArrowDirectionLeft = 4,
    PopoverArrowDirectionRight = 8,
    PopoverArrowDirectionAny = 15,
};

class PopoverPresentationController {
public:
    std::shared_ptr<View> sourceView() const { return m_sourceView.lock(); }
    void setSourceView(std::weak_ptr<View> view) { m_sourceView = std::move(view); }
    const Rect& sourceRect() const { return m_sourceRect; }
    void setSourceRect(const Rect& rect) { m_sourceRect = rect; }
    std::shared_ptr<BarButtonItem> barButtonItem() const { return m_barButtonItem.lock(); }
    void setBarButtonItem(std::weak_ptr<BarButtonItem> item) { m_barButtonItem = std::move(item); }
    unsigned permittedArrowDirections() const { return m_arrows; }
    void setPermittedArrowDirections(unsigned directions) { m_arrows = directions; }
    std::shared_ptr<PopoverPresentationControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PopoverPresentationControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

private:
    std::weak_ptr<View> m_sourceView;
    Rect m_sourceRect;
    std::weak_ptr<BarButtonItem> m_barButtonItem;
    unsigned m_arrows = PopoverArrowDirectionAny;
    std::weak_ptr<PopoverPresentationControllerDelegate> m_delegate;
};

}  // namespace plat::ui
