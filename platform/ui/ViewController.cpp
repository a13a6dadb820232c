/*
 * Runs a screen's life: it loads the view on first use, passes appearance changes down to the
 * children on show, presents and dismisses other controllers in the window, and performs segues.
 * Presentation links sit on the topmost ancestor, so presenting or dismissing from a nested child
 * acts on that root; the presenter owns the presented controller, and the link back is weak. The
 * controllers of one presentation or dismissal share a TransitionCoordinator, and a set
 * m_transition marks them busy until the block given to afterTransition clears it. While busy, a
 * new presentation is refused and a new dismissal is put off. Segues end in a push, in
 * presentViewController, or in an unwind that pops and dismisses.
 */
#include "platform/ui/ViewController.h"

#include "platform/core/Assert.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Create.h"
#include "platform/ui/DimmingView.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverBackground.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Transition.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <utility>
#include <vector>

namespace plat::ui {

namespace {

// An unanimated change still gets a coordinator, of duration 0, so its animations and completions
// go through the same steps as an animated one.
double duration(bool animated) {
    return animated ? kTransitionDuration : 0.0;
}

}  // namespace

std::shared_ptr<ViewController> ViewController::create() {
    return ui::create<ViewController>();
}

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

// Loads on demand. An override of loadView must call setView, and must not call view() before
// that, since m_view would still be null and loading would start again. By viewDidLoad m_view is
// set, so calling view() there just returns it.
std::shared_ptr<View> ViewController::view() {
    requireMainThread("ViewController::view");
    if (!m_view) {
        loadView();
        ZK_ASSERT(m_view, "ViewController::loadView made no view");
        // Its final size before it starts work.
        if (const auto frame = frameFromContainer()) {
            m_view->setFrame(*frame);
        }
        viewDidLoad();
    }
    return m_view;
}

// Setting null drops the view, so the next call of view() loads again and calls viewDidLoad again.
void ViewController::setView(std::shared_ptr<View> view) {
    requireMainThread("ViewController::setView");
    m_view = std::move(view);
}

// Takes just the size from the container, at origin 0,0; view() sets the full frame, origin
// included, afterwards. With no container to ask, the size is the screen's.
void ViewController::loadView() {
    const auto frame = frameFromContainer();
    const auto screen = DeviceInfo::shared().screenSize();
    const Size size = frame ? frame->size : Size{screen.width, screen.height};
    setView(View::create(Rect(0, 0, size.width, size.height)));
}

// The frame this controller's view should have, or none when nobody can tell yet. A parent takes
// precedence over a presenter. Neither one's view is loaded by asking: a parent without a view
// gives no answer, and the presenter's m_view is read directly rather than through view().
std::optional<Rect> ViewController::frameFromContainer() const {
    if (auto parent = parentViewController()) {
        return parent->isViewLoaded() ? parent->childViewFrame(*this) : std::nullopt;
    }
    const auto presenter = m_presentingViewController.lock();
    const auto window = presenter && presenter->m_view ? presenter->m_view->window() : nullptr;
    return window ? std::optional<Rect>(presentedFrame(window->bounds())) : std::nullopt;
}

void ViewController::setEdgesForExtendedLayout(unsigned edges) {
    // The exchange stores the new value and yields the old one, so an unchanged value costs no
    // layout. A view not yet loaded needs nothing here, because view() asks for the frame when it
    // loads.
    if (std::exchange(m_edgesForExtendedLayout, edges) == edges || !m_view) {
        return;
    }
    if (const auto frame = frameFromContainer()) {
        m_view->setFrame(*frame);
    }
}

// First half of an appearance change; endAppearanceTransition is the second. Asking for the state
// the controller already has or is heading for does nothing, so callers need not check. A change
// may be reversed midway: Appearing may turn to Disappearing, and the end call then reports just
// the disappearance.
void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    requireMainThread("ViewController::beginAppearanceTransition");
    if (isAppearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing) {
            return;
        }
        // Loads the view before the state changes, so viewDidLoad comes before viewWillAppear and
        // the children it adds are found below.
        view();
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
        for (const auto& child : appearingChildren()) {
            child->beginAppearanceTransition(true, animated);
        }
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing) {
            return;
        }
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
        for (const auto& child : appearingChildren()) {
            child->beginAppearanceTransition(false, animated);
        }
    }
}

// Completes whichever change was begun, with the animated flag remembered from the begin call.
// Without a begun change it returns before reaching the children, so a stray call has no effect.
void ViewController::endAppearanceTransition() {
    requireMainThread("ViewController::endAppearanceTransition");
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    for (const auto& child : appearingChildren()) {
        child->endAppearanceTransition();
    }
}

bool ViewController::isAppeared() const {
    return m_appearance == Appearance::Appeared;
}

// Children whose view lies somewhere under this controller's view, at any depth; children that are
// loaded but not shown, or not loaded, are left out. The window plays no part, so the answer stays
// the same while this view is itself out of the window, which unwindDestination relies on for a
// covered presenter.
ViewController::Controllers ViewController::appearingChildren() const {
    Controllers shown;
    for (const auto& child : m_children) {
        for (auto v = child->m_view ? child->m_view->superview() : nullptr; v; v = v->superview()) {
            if (v == m_view) {
                shown.push_back(child);
                break;
            }
        }
    }
    return shown;
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
    requireMainThread("ViewController::addChildViewController");
    ZK_ASSERT(child && child.get() != this, "ViewController::addChildViewController: bad child");
    if (child->parentViewController().get() == this) {
        return;
    }
    // The child leaves its old parent first, which sends it
    // didMoveToParentViewController(nullptr). It has no parent while
    // willMoveToParentViewController runs, and the view tree is left to the caller.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->m_parent = weak_from_this();
    m_children.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
    requireMainThread("ViewController::removeFromParentViewController");
    auto parent = m_parent.lock();
    if (!parent) {
        return;
    }
    // The parent's list may hold the last reference; this one keeps the controller alive through
    // the lines after the erase.
    auto self = shared_from_this();
    std::erase(parent->m_children, self);
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

// The nearest navigation controller among the ancestors. The search starts at the parent, so a
// navigation controller does not find itself.
std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) {
            return nav;
        }
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) {
            return tabs;
        }
    }
    return nullptr;
}

void ViewController::setTitle(const std::string& title) {
    // Stored before navigationItem() is called, since an item made on that call takes its title
    // from m_title.
    m_title = title;
    navigationItem().setTitle(title);
}

NavigationItem& ViewController::navigationItem() {
    if (!m_navigationItem) {
        m_navigationItem = std::make_unique<NavigationItem>();
        m_navigationItem->setTitle(m_title);
    }
    return *m_navigationItem;
}

// The items are kept in any case, but reach the shared toolbar just when this controller is on top
// of the stack, so a covered controller does not replace the items of the one showing.
void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
    m_toolbarItems = std::move(items);
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) {
        nav->toolbar()->setItems(m_toolbarItems, animated);
    }
}

// The topmost ancestor, which carries m_presentedViewController and m_presentingViewController for
// its whole subtree. For a screen inside a navigation controller inside a tab bar controller, that
// is the tab bar controller.
std::shared_ptr<ViewController> ViewController::presentationRoot() {
    auto root = shared_from_this();
    while (auto parent = root->parentViewController()) {
        root = parent;
    }
    return root;
}

std::shared_ptr<const ViewController> ViewController::presentationRoot() const {
    return const_cast<ViewController*>(this)->presentationRoot();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    return presentationRoot()->m_presentedViewController;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    return presentationRoot()->m_presentingViewController.lock();
}

// Made on first use and kept. presentedFrame reads m_popover directly, so a popover nobody
// configured is simply centred.
std::shared_ptr<PopoverPresentationController> ViewController::popoverPresentationController() {
    if (!m_popover) {
        m_popover = std::make_shared<PopoverPresentationController>();
    }
    return m_popover;
}

// Whether the presenter's view stays in the window beneath the presented one. When false,
// presentViewController removes it after the transition and a dismissal puts it back. Sheets and
// popovers leave it showing on a pad alone; on other devices they fill the window.
bool ViewController::keepsPresenterShowing(ModalPresentationStyle style) {
    switch (style) {
        case ModalPresentationStyle::FullScreen:
        case ModalPresentationStyle::CurrentContext:
            return false;
        case ModalPresentationStyle::PageSheet:
        case ModalPresentationStyle::FormSheet:
        case ModalPresentationStyle::Popover:
            return DeviceInfo::shared().idiom() == UserInterfaceIdiom::pad;
        default:
            return true;
    }
}

bool ViewController::isSheet(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::FormSheet || style == ModalPresentationStyle::PageSheet;
}

// The place of this controller's view when presented in a window with these bounds. In bounds of
// 1024 by 768 a form sheet gets x = (1024 - 540) / 2 = 242 and y = (768 - 620) / 2 = 74, and a
// page sheet gets x = 128, y = 0 and the full height.
Rect ViewController::presentedFrame(const Rect& bounds) const {
    if (!keepsPresenterShowing(m_presentationStyle)) {
        return bounds;
    }
    auto centred = [&](Size size) {
        // A size larger than the window is cut to it, which also keeps the clamp for popovers
        // below valid: its upper limit cannot fall under its lower one.
        size.width = std::min(size.width, bounds.size.width);
        size.height = std::min(size.height, bounds.size.height);
        return Rect((bounds.size.width - size.width) / 2, (bounds.size.height - size.height) / 2, size.width,
                    size.height);
    };
    switch (m_presentationStyle) {
        case ModalPresentationStyle::FormSheet:
            return centred(Size{540, 620});
        case ModalPresentationStyle::PageSheet:
            return centred(Size{768, bounds.size.height});
        case ModalPresentationStyle::Popover: {
            auto frame = centred(m_preferredContentSize.width > 0 ? m_preferredContentSize : Size{320, 480});
            // A source view outside any window has no usable position, so the popover then stays
            // centred.
            if (auto source = m_popover ? m_popover->sourceView() : nullptr; source && source->window()) {
                Rect anchor = source->convertRectToView(m_popover->sourceRect(), source->window().get());
                // Centred under the source rectangle, then pushed back inside the window. With
                // bounds 1024 wide at origin 0, a popover 320 wide and an anchor at x 900 of width
                // 40, the wish is 920 - 160 = 760 and the limit 1024 - 320 = 704, so x becomes
                // 704.
                frame.origin.x = std::clamp(anchor.x() + anchor.width() / 2 - frame.width() / 2, bounds.x(),
                                            bounds.maxX() - frame.width());
                frame.origin.y = std::min(anchor.maxY(), bounds.maxY() - frame.height());
            }
            return frame;
        }
        default:
            return bounds;
    }
}

unsigned ViewController::supportedInterfaceOrientations() {
    return DeviceInfo::shared().idiom() == UserInterfaceIdiom::pad ? InterfaceOrientationMaskAll
                                                                   : InterfaceOrientationMaskAllButUpsideDown;
}

// Depth first: this controller, its children's trees, then whatever is presented over it. A
// navigation controller holding A and B and presenting C gives itself, A, B, C.
ViewController::Controllers ViewController::controllersInTree() {
    Controllers all{shared_from_this()};
    for (const auto& child : m_children) {
        auto below = child->controllersInTree();
        all.insert(all.end(), below.begin(), below.end());
    }
    if (m_presentedViewController) {
        auto above = m_presentedViewController->controllersInTree();
        all.insert(all.end(), above.begin(), above.end());
    }
    return all;
}

// Called on the presentation root. The order of the tests picks the message: a controller already
// presenting is reported as such even while its transition runs, so the second test catches one
// that is itself being presented. Passing all three means m_view is set and in a window, which
// presentViewController depends on.
bool ViewController::refuseTransition(const std::shared_ptr<ViewController>& presenting) const {
    std::string line;
    if (presenting && m_presentedViewController) {
        line = "Warning: Attempt to present " + presenting->description() + " on " + description() +
               " which is already presenting " + m_presentedViewController->description();
    } else if (presenting && m_transition) {
        line = "Warning: Attempt to present " + presenting->description() + " on " + description() +
               " while a presentation is in progress!";
    } else if (presenting && (!m_view || !m_view->window())) {
        line = "Warning: Attempt to present " + presenting->description() + " on " + description() +
               " whose view is not in the window hierarchy!";
    } else {
        return false;
    }
    logDebug(line);
    return true;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> viewControllerToPresent, bool animated,
                                           Completion completion) {
    requireMainThread("ViewController::presentViewController");
    auto& presented = viewControllerToPresent;
    ZK_ASSERT(presented, "Application tried to present a nil modal view controller on target " + description());
    // The controller must be free: no parent, no presenter, nothing presented over it, and its
    // view not in a window. Breaking this is a programming error and is asserted, while a
    // presenter in the wrong state is merely logged and the call ignored, without running the
    // completion.
    ZK_ASSERT(presented.get() != this && !presented->parentViewController() && !presented->presentingViewController() &&
                  !presented->m_presentedViewController && !(presented->isViewLoaded() && presented->m_view->window()),
              "Application tried to present modally an active controller " + presented->description());
    auto self = presentationRoot();
    if (self->refuseTransition(presented)) {
        return;
    }
    auto window = self->m_view->window();
    // Both links are set before view() is called, so that a view loaded now finds its presenter
    // through frameFromContainer and has its presented size by viewDidLoad.
    self->m_presentedViewController = presented;
    presented->m_presentingViewController = self;
    auto presentedView = presented->view();
    // Needed for a view that was loaded earlier, before the controller had a presenter.
    presentedView->setFrame(presented->presentedFrame(window->bounds()));
    self->m_transition = presented->m_transition = std::make_shared<TransitionCoordinator>(duration(animated));
    bool covers = !keepsPresenterShowing(presented->m_presentationStyle);

    if (covers) {
        self->beginAppearanceTransition(false, animated);
    }
    presented->beginAppearanceTransition(true, animated);
    if (presented->m_presentationStyle == ModalPresentationStyle::Popover && !covers) {
        // Held weakly, because the controller owns the background and the background is given this
        // block. A tap during a transition is ignored. The delegate hears of dismissals by such a
        // tap, not of those made in code.
        std::weak_ptr<ViewController> weak = presented;
        presented->m_popoverBackground = PopoverBackground::create(window->bounds(), [weak] {
            auto popover = weak.lock();
            if (!popover || popover->m_transition) {
                return;
            }
            popover->dismissViewControllerAnimated(true);
            if (auto delegate = popover->popoverPresentationController()->delegate()) {
                delegate->popoverPresentationControllerDidDismissPopover(*popover->popoverPresentationController());
            }
        });
        presented->m_popoverBackground->setPopoverFrame(presentedView->frame());
        window->addSubview(presented->m_popoverBackground);
    }
    if (!covers && isSheet(presented->m_presentationStyle)) {
        presented->m_dimmingView = DimmingView::create(window->bounds());
        window->addSubview(presented->m_dimmingView);
        presentedView->setClipsToBounds(true);
    }
    // Added after the background or the shade, so that it lies on top of them.
    window->addSubview(presentedView);
    self->m_transition->runAnimations();
    afterTransition(animated, [self, presented, covers, completion = std::move(completion)] {
        // The presenter's view stays in the window until now, so there is something behind the
        // presented view during the transition.
        if (covers) {
            self->m_view->removeFromSuperview();
        }
        presented->endAppearanceTransition();
        if (covers) {
            self->endAppearanceTransition();
        }
        // Both controllers are marked free before the completion runs, so it may present or
        // dismiss at once. The coordinator's own completions come last, which is when a dismissal
        // put off by the busy branch of dismissViewControllerAnimated starts.
        const auto transition = std::exchange(self->m_transition, nullptr);
        presented->m_transition = nullptr;
        if (completion) {
            completion();
        }
        transition->runCompletions();
    });
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
    requireMainThread("ViewController::dismissViewControllerAnimated");
    auto root = presentationRoot();
    // If the root presents something, that goes; otherwise the root itself goes, by way of its
    // presenter. With A presenting B and B presenting C, a call on A removes B and C, while a call
    // on B or on C removes C alone.
    auto presenter = root->m_presentedViewController ? root : root->presentingViewController();
    if (!presenter) {
        if (completion) {
            afterTransition(false, std::move(completion));
        }
        return;
    }
    // Everything above the presenter, lowest first. The dismissal takes the whole chain down in
    // one transition.
    Controllers chain;
    for (auto c = presenter->m_presentedViewController; c; c = c->m_presentedViewController) {
        chain.push_back(c);
    }
    // Asked for while a presentation or dismissal runs (a Back during the opening animation), the
    // dismissal comes once that transition is over.
    auto busy = presenter->m_transition;
    // The transition may belong to a higher pair: while B is still presenting C, A has no
    // transition of its own but B has, and a dismissal asked of A must wait for it.
    for (const auto& c : chain) {
        busy = busy ? busy : c->m_transition;
    }
    // The leaving screens (with a sheet's shade or a popover's background) out of sight and deaf to
    // touches; answers the views it hid, to be shown again once they have left.
    const auto hideLeaving = [&chain] {
        std::vector<std::shared_ptr<View>> hid;
        for (const auto& c : chain) {
            const std::shared_ptr<View> layers[] = {c->m_view, c->m_popoverBackground, c->m_dimmingView};
            for (const auto& layer : layers) {
                // A view that was hidden already is not listed, so it stays hidden when the others
                // are shown again.
                if (layer && !layer->isHidden()) {
                    layer->setHidden(true);
                    hid.push_back(layer);
                }
            }
        }
        return hid;
    };
    if (busy) {
        // The presenter still in the window shows at once all the same.
        auto hid =
            presenter->m_view && presenter->m_view->window() ? hideLeaving() : std::vector<std::shared_ptr<View>>{};
        // The wait does not keep the controller alive. If it has gone by then, the hidden views
        // are shown again but neither the dismissal nor its completion runs. Otherwise the call
        // starts afresh and works out presenter and chain anew, since the finished transition may
        // have changed them.
        std::weak_ptr<ViewController> weak = shared_from_this();
        busy->animateAlongsideTransition(
            {}, [weak, hid = std::move(hid), animated, completion = std::move(completion)]() mutable {
                for (const auto& view : hid) {
                    view->setHidden(false);
                }
                if (auto self = weak.lock()) {
                    self->dismissViewControllerAnimated(animated, std::move(completion));
                }
            });
        return;
    }
    auto window = chain.back()->view()->window();
    // True when the presenter was covered and its view taken out of the window. If no view of the
    // chain is found among the layers, the index equals their number and the presenter goes on
    // top.
    if (window && presenter->view()->superview() != window) {
        // Back under the lowest layer of the chain still in the window.
        const auto& layers = window->subviews();
        auto below = std::find_if(layers.begin(), layers.end(), [&](const auto& layer) {
            return std::any_of(chain.begin(), chain.end(), [&](const auto& c) { return c->m_view == layer; });
        });
        window->insertSubview(presenter->view(), static_cast<long>(below - layers.begin()));
    }
    presenter->m_transition = std::make_shared<TransitionCoordinator>(duration(animated));
    for (const auto& c : chain) {
        c->m_transition = presenter->m_transition;
    }

    // Topmost first, then the presenter. Screens covered by another have disappeared already and a
    // presenter under a sheet has never stopped showing; beginAppearanceTransition ignores both,
    // so they get no extra callbacks.
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        (*c)->beginAppearanceTransition(false, animated);
    }
    presenter->beginAppearanceTransition(true, animated);
    // The presenter shows from the next frame: the chain stays in the window, out of sight, until
    // the transition ends.
    auto hid = hideLeaving();
    presenter->m_transition->runAnimations();
    // The block holds the chain strongly: clearing the links below may drop the last other
    // references, and the controllers must still receive endAppearanceTransition.
    afterTransition(animated, [presenter, chain, hid = std::move(hid), completion = std::move(completion)] {
        for (const auto& c : chain) {
            c->m_view->removeFromSuperview();
            if (auto background = std::exchange(c->m_popoverBackground, nullptr)) {
                background->removeFromSuperview();
            }
            if (auto dimming = std::exchange(c->m_dimmingView, nullptr)) {
                dimming->removeFromSuperview();
            }
        }
        // Hidden was just a means of getting them off the screen; a controller kept by its owner
        // must be visible when presented again.
        for (const auto& view : hid) {
            view->setHidden(false);
        }
        // The links go first, so the presenter may present again from its viewDidAppear.
        presenter->m_presentedViewController.reset();
        for (const auto& c : chain) {
            c->m_presentingViewController.reset();
            c->m_presentedViewController.reset();
            c->m_transition = nullptr;
        }
        // Cleared before viewDidAppear, since refuseTransition would turn down a presentation made
        // there while m_transition is set. The local copy keeps the coordinator for its
        // completions.
        const auto transition = std::exchange(presenter->m_transition, nullptr);
        presenter->endAppearanceTransition();
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            (*c)->endAppearanceTransition();
        }
        if (completion) {
            completion();
        }
        transition->runCompletions();
    });
}

void ViewController::addSegue(const std::string& identifier, SegueTemplate segue) {
    m_segues[identifier] = std::move(segue);
}

void ViewController::addUnwindAction(const std::string& action, UnwindAction handler) {
    m_unwindActions[action] = std::move(handler);
}

bool ViewController::handlesUnwindAction(const std::string& action) const {
    return m_unwindActions.count(action) != 0;
}

void ViewController::performSegueWithIdentifier(const std::string& identifier, std::shared_ptr<void> sender) {
    requireMainThread("ViewController::performSegueWithIdentifier");
    auto found = m_segues.find(identifier);
    ZK_ASSERT(found != m_segues.end(),
              "Receiver (" + description() + ") has no segue with identifier '" + identifier + "'");
    if (!shouldPerformSegueWithIdentifier(identifier, sender)) {
        return;
    }
    // A copy, because prepareForSegue or an unwind handler may call addSegue and change the stored
    // template.
    const SegueTemplate segue = found->second;
    auto self = shared_from_this();
    if (segue.kind == SegueKind::Unwind) {
        auto destination = unwindDestination(self, segue.unwindAction);
        ZK_ASSERT(destination, "Could not find a view controller to execute unwinding for " + description() +
                                   " with action '" + segue.unwindAction + "'");
        StoryboardSegue storyboardSegue(identifier, self, destination);
        prepareForSegue(storyboardSegue, sender);
        // The handler runs before anything is popped or dismissed, so the source is still in place
        // while the destination reads its results.
        destination->m_unwindActions.at(segue.unwindAction)(storyboardSegue);
        // Pops first, then dismisses, so the destination is already on top of its stack when the
        // presented screens leave.
        if (auto nav = destination->navigationController()) {
            nav->popToViewController(destination, segue.animated);
        }
        if (destination->presentedViewController()) {
            destination->dismissViewControllerAnimated(segue.animated);
        }
        return;
    }
    ZK_ASSERT(m_storyboard, "Receiver (" + description() + ") has no storyboard for segue '" + identifier + "'");
    auto destination = segue.destination.empty()
                           ? m_storyboard->instantiateInitialViewController()
                           : m_storyboard->instantiateViewControllerWithIdentifier(segue.destination);
    StoryboardSegue storyboardSegue(identifier, self, destination);
    prepareForSegue(storyboardSegue, sender);
    if (segue.kind == SegueKind::Push) {
        auto nav = navigationController();
        ZK_ASSERT(nav,
                  "Push segues can only be used when the source controller is managed by an instance of "
                  "UINavigationController.");
        nav->pushViewController(destination, segue.animated);
        return;
    }
    // Set after prepareForSegue, so the segue's styles replace any that it gave the destination.
    destination->setModalPresentationStyle(segue.presentationStyle);
    destination->setModalTransitionStyle(segue.transitionStyle);
    presentViewController(destination, segue.animated);
}

// Finds who handles an unwind action, nearest first: the controllers below the current one in its
// navigation stack, then those on show in the presenter, then onwards from the innermost of these.
// The source itself is not asked. Each round moves down one presentation, and null means the
// bottom was reached without a handler.
std::shared_ptr<ViewController> ViewController::unwindDestination(const std::shared_ptr<ViewController>& source,
                                                                  const std::string& action) {
    for (auto current = source; current;) {
        if (auto nav = current->navigationController()) {
            const auto& stack = nav->viewControllers();
            // Searched from the top of the stack. For a stack A, B, C and the source C, the
            // reversed order is C, B, A, and the search begins after C, at B. A controller nested
            // deeper than the stack itself is not found, and the stack is skipped.
            auto below = std::find(stack.rbegin(), stack.rend(), current);
            for (auto c = below == stack.rend() ? below : std::next(below); c != stack.rend(); ++c) {
                if ((*c)->handlesUnwindAction(action)) {
                    return *c;
                }
            }
        }
        auto presenter = current->presentingViewController();
        if (!presenter) {
            return nullptr;
        }
        // The presenter's controllers on screen, innermost first.
        Controllers shown{presenter};
        // Follows the last child on show at each level, down to one with none.
        for (auto children = presenter->appearingChildren(); !children.empty();
             children = children.back()->appearingChildren()) {
            shown.push_back(children.back());
        }
        for (auto c = shown.rbegin(); c != shown.rend(); ++c) {
            if ((*c)->handlesUnwindAction(action)) {
                return *c;
            }
        }
        current = shown.back();
    }
    return nullptr;
}

std::string ViewController::description() const {
    // typeid on the object gives the subclass's type. Should demangling fail, the raw name is used
    // and free receives null, which it accepts.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + name + ": " + address + ">";
}

}  // namespace plat::ui
