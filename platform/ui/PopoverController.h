#pragma once
// A controller's view in a popover over the key window, pointing at a rectangle of a view or at a
// bar item. A tap outside it asks the delegate, closes it and tells the delegate it closed; closing
// it by code tells the delegate nothing. The content controller appears and disappears with it;
// closed, it is out of sight from the next frame and leaves the window when the transition ends.
// A popover released while visible closes silently.

#include "platform/ui/Geometry.h"
#include "platform/ui/PopoverPresentationController.h"

#include <memory>

namespace plat::ui {

class BarButtonItem;
class PopoverBackground;
class PopoverController;
class View;
class ViewController;
class Window;

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController& /*popoverController*/) { return true; }
    virtual void popoverControllerDidDismissPopover(PopoverController& /*popoverController*/) {}
};

class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    static std::shared_ptr<PopoverController> create(std::shared_ptr<ViewController> contentViewController);
    explicit PopoverController(std::shared_ptr<ViewController> contentViewController);
    ~PopoverController();
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    const std::shared_ptr<ViewController>& contentViewController() const { return m_content; }
    // The content's preferred size when it has one, else 320 x 480.
    Size popoverContentSize() const;
    void setPopoverContentSize(Size size) { m_contentSize = size; }
    std::shared_ptr<PopoverControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& inView, unsigned arrowDirections,
                                bool animated);
    // The item is found on the key window's bars; the popover points at its bar.
    void presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, unsigned arrowDirections,
                                         bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return m_visible; }
    unsigned popoverArrowDirection() const { return m_arrows; }
    // Where the popover sits in its window.
    Rect frame() const { return m_frame; }

private:
    void show(const std::shared_ptr<Window>& window, const Rect& anchor, unsigned arrowDirections, bool animated);
    void tappedOutside();
    void close(bool animated);

    std::shared_ptr<ViewController> m_content;
    Size m_contentSize;
    std::weak_ptr<PopoverControllerDelegate> m_delegate;
    std::shared_ptr<PopoverBackground> m_background;
    bool m_visible = false;
    bool m_contentHiddenByClose = false;  // out of sight until a close's transition ends
    unsigned m_arrows = PopoverArrowDirectionAny;
    Rect m_frame;
};

}  // namespace plat::ui
