#pragma once
// The base of every screen. Its view is made on first use (loadView, then viewDidLoad). It
// appears and disappears through beginAppearanceTransition/endAppearanceTransition, which call
// viewWillAppear/viewWillDisappear and then viewDidAppear/viewDidDisappear once per change; a
// container passes each step on to the children it shows, after its own callback.
//
// presentViewController shows another controller over this one's window, asked of the outermost container: full
// screen takes the presenter off screen, a form or page sheet on a pad (or an over-full-screen, custom or popover
// presentation) leaves it showing and silent. A sheet is clipped to its frame, over a shade that dims the rest of the
// window and takes its touches, so nothing behind the sheet answers until it is dismissed. Dismissing closes the
// presented controller and every controller it presents in turn; from its start they are hidden and take no
// touches, so the window's next frame shows the presenter, and they leave the window when the transition ends.
// In both directions the outgoing controllers' will-callbacks come first, then the incoming one's; after the
// transition the incoming controller's did-callback comes first, then the outgoing ones', then the completion,
// once. Presenting from a controller that already presents, that is in a transition or whose view is in no window
// is refused with a logged warning and no completion, as UIKit does. viewDidUnload is never called. Everything
// runs on the main thread.

#include "platform/ui/Geometry.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/ModalStyles.h"
#include "platform/ui/StoryboardSegue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

class BarButtonItem;
class DimmingView;
class NavigationController;
class NavigationItem;
class PopoverBackground;
class PopoverPresentationController;
class Storyboard;
class TabBarController;
class TransitionCoordinator;
class View;

enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1,
    RectEdgeLeft = 2,
    RectEdgeBottom = 4,
    RectEdgeRight = 8,
    RectEdgeAll = 15,
};

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    using Completion = std::function<void()>;
    using UnwindAction = std::function<void(StoryboardSegue&)>;
    using Controllers = std::vector<std::shared_ptr<ViewController>>;

    static std::shared_ptr<ViewController> create();

    // Use create() (or plat::ui::create<T>()) so that init() runs.
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Second step of creation; subclasses call their superclass's first.
    virtual void init() {}
    // After a storyboard or nib made the controller and filled its outlets.
    virtual void awakeFromNib() {}

    // Loads the view when there is none yet.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);
    bool isViewLoaded() const { return m_view != nullptr; }

    // Makes the view; the default is a plain view the size its container lays it out at (see
    // childViewFrame, or the frame it is presented in), else the size of the screen. Whatever
    // loadView made, the container's frame is given to the view before viewDidLoad.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void didReceiveMemoryWarning() {}
    // The user asked to go back (the Escape key): true when this screen did.
    virtual bool accessibilityPerformEscape() { return false; }

    // For containers and windows: the will-callback now (nothing when already in that state) and
    // the did-callback at the end.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const;

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    const Controllers& childViewControllers() const { return m_children; }
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    // The nearest navigation or tab-bar controller above, or null.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    NavigationItem& navigationItem();
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return m_toolbarItems; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    // Presentation.
    void presentViewController(std::shared_ptr<ViewController> viewControllerToPresent, bool animated,
                               Completion completion = {});
    // On a presenter: closes what it presents. On a presented controller: asks its presenter.
    // With nothing to close the completion runs on the next main-queue turn. Asked while a
    // presentation or dismissal of that chain runs, it closes once that transition is over.
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    // While a presentation or dismissal this controller takes part in (as presenter or presented)
    // is under way: the coordinator whose completions run once it is over. Null otherwise.
    std::shared_ptr<TransitionCoordinator> transitionCoordinator() const { return m_transition; }
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }
    Size preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(Size size) { m_preferredContentSize = size; }
    // Made on first use; a popover presentation reads its source view and rectangle.
    std::shared_ptr<PopoverPresentationController> popoverPresentationController();
    // Whether a presentation in this style leaves the presenter showing, on this device.
    static bool keepsPresenterShowing(ModalPresentationStyle style);

    // Rotation.
    virtual bool shouldAutorotate() { return true; }
    // Phones: all but upside down; pads: all.
    virtual unsigned supportedInterfaceOrientations();
    virtual void viewWillTransitionToSize(Size /*size*/, TransitionCoordinator& /*coordinator*/) {}
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation /*orientation*/, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation /*fromOrientation*/) {}
    unsigned edgesForExtendedLayout() const { return m_edgesForExtendedLayout; }
    // A change while the view is loaded lays it out again in its container at once.
    void setEdgesForExtendedLayout(unsigned edges);
    bool automaticallyAdjustsScrollViewInsets() const { return m_adjustsScrollViewInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { m_adjustsScrollViewInsets = adjusts; }

    // Storyboards and segues.
    std::shared_ptr<Storyboard> storyboard() const { return m_storyboard; }
    void setStoryboard(std::shared_ptr<Storyboard> storyboard) { m_storyboard = std::move(storyboard); }
    void addSegue(const std::string& identifier, SegueTemplate segue);
    // Registers an action an unwind segue may end at.
    void addUnwindAction(const std::string& action, UnwindAction handler);
    bool handlesUnwindAction(const std::string& action) const;
    // Makes the destination, calls prepareForSegue, then presents, pushes or unwinds. An unknown
    // identifier, or an unwind no controller handles, is a programming error naming it.
    void performSegueWithIdentifier(const std::string& identifier, std::shared_ptr<void> sender = {});
    virtual bool shouldPerformSegueWithIdentifier(const std::string& /*identifier*/,
                                                  const std::shared_ptr<void>& /*sender*/) {
        return true;
    }
    virtual void prepareForSegue(StoryboardSegue& /*segue*/, const std::shared_ptr<void>& /*sender*/) {}

    // Every controller on screen from here: this one, its children, and what it presents.
    Controllers controllersInTree();

    // "<ClassName: 0x…>", for console lines.
    std::string description() const;

protected:
    // The children whose appearance follows this controller's; by default those whose views are
    // inside this controller's view.
    virtual Controllers appearingChildren() const;
    // For a container whose view is loaded: the frame it gives `child`'s view, so that a child
    // laying out its subviews as it loads finds the size it will have. None by default.
    virtual std::optional<Rect> childViewFrame(const ViewController& /*child*/) { return std::nullopt; }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    // The outermost container: the one that presents and is presented.
    std::shared_ptr<ViewController> presentationRoot();
    std::shared_ptr<const ViewController> presentationRoot() const;
    // Logs UIKit's warning and answers true when this controller cannot present `presenting` now.
    bool refuseTransition(const std::shared_ptr<ViewController>& presenting) const;
    Rect presentedFrame(const Rect& windowBounds) const;
    // The frame the container (or the presentation under way) gives this controller's view.
    std::optional<Rect> frameFromContainer() const;
    static bool isSheet(ModalPresentationStyle style);
    static std::shared_ptr<ViewController> unwindDestination(const std::shared_ptr<ViewController>& source,
                                                             const std::string& action);

    std::shared_ptr<View> m_view;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    std::shared_ptr<TransitionCoordinator> m_transition;  // presenting or dismissing, or being presented or dismissed
    std::shared_ptr<ViewController> m_presentedViewController;
    std::weak_ptr<ViewController> m_presentingViewController;
    std::weak_ptr<ViewController> m_parent;
    Controllers m_children;
    std::string m_title;
    std::unique_ptr<NavigationItem> m_navigationItem;
    std::vector<std::shared_ptr<BarButtonItem>> m_toolbarItems;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::CoverVertical;
    Size m_preferredContentSize;
    std::shared_ptr<PopoverPresentationController> m_popover;
    std::shared_ptr<PopoverBackground> m_popoverBackground;  // while presented as a popover
    std::shared_ptr<DimmingView> m_dimmingView;              // while presented as a sheet beside its presenter
    unsigned m_edgesForExtendedLayout = RectEdgeAll;
    bool m_adjustsScrollViewInsets = true;
    std::shared_ptr<Storyboard> m_storyboard;
    std::map<std::string, SegueTemplate> m_segues;
    std::map<std::string, UnwindAction> m_unwindActions;
};

}  // namespace plat::ui
