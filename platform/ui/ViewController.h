#pragma once
// The base of every screen. Its view is made on first use (loadView, then viewDidLoad). It
// appears and disappears through beginAppearanceTransition/endAppearanceTransition, which call
// viewWillAppear/viewWillDisappear and then viewDidAppear/viewDidDisappear once per change.
//
// presentViewController shows another controller full screen over this one's window; dismissing
// closes the presented controller and every controller it presents in turn. In both directions
// the outgoing controller's will-callback comes first, then the incoming one's; after the
// transition the incoming controller's did-callback comes first, then the outgoing one's, then the
// completion, once. Presenting from a controller that already presents, that is in a transition
// or whose view is in no window is refused with a logged warning and no completion, as UIKit does.
// Everything runs on the main thread.

#include <functional>
#include <memory>
#include <string>

namespace plat::ui {

class View;

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    using Completion = std::function<void()>;

    static std::shared_ptr<ViewController> create();

    // Use create() (or plat::ui::create<T>()) so that init() runs.
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Second step of creation; subclasses call their superclass's first.
    virtual void init() {}

    // Loads the view when there is none yet.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);
    bool isViewLoaded() const { return m_view != nullptr; }

    // Makes the view; the default is a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    // For containers and windows: the will-callback now (nothing when already in that state) and
    // the did-callback at the end.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    void presentViewController(std::shared_ptr<ViewController> viewControllerToPresent, bool animated,
                               Completion completion = {});
    // On a presenter: closes what it presents. On a presented controller: asks its presenter.
    // With nothing to close the completion runs on the next main-queue turn.
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    const std::shared_ptr<ViewController>& presentedViewController() const { return m_presentedViewController; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presentingViewController.lock(); }

    // "<ClassName: 0x…>", for console lines.
    std::string description() const;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    // Logs UIKit's warning and answers true when this controller cannot present `presenting`
    // (or, with null, cannot dismiss) now.
    bool refuseTransition(const std::shared_ptr<ViewController>& presenting) const;

    std::shared_ptr<View> m_view;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_inTransition = false;  // presenting or dismissing, or being presented or dismissed
    std::shared_ptr<ViewController> m_presentedViewController;
    std::weak_ptr<ViewController> m_presentingViewController;
};

}  // namespace plat::ui
