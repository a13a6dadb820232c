#include "platform/ui/ViewController.h"

#include "platform/foundation/Assert.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Transition.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace plat::ui {

std::shared_ptr<ViewController> ViewController::create() {
    return ui::create<ViewController>();
}

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    requireMainThread("ViewController::view");
    if (!m_view) {
        loadView();
        ZK_ASSERT(m_view, "ViewController::loadView made no view");
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) {
    requireMainThread("ViewController::setView");
    m_view = std::move(view);
}

void ViewController::loadView() {
    auto screen = DeviceInfo::shared().screenSize();
    setView(View::create(Rect(0, 0, screen.width, screen.height)));
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    requireMainThread("ViewController::beginAppearanceTransition");
    if (isAppearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing) {
            return;
        }
        view();
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing) {
            return;
        }
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition() {
    requireMainThread("ViewController::endAppearanceTransition");
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    }
}

bool ViewController::refuseTransition(const std::shared_ptr<ViewController>& presenting) const {
    std::string line;
    if (presenting && m_presentedViewController) {
        line = "Warning: Attempt to present " + presenting->description() + " on " + description() +
               " which is already presenting " + m_presentedViewController->description();
    } else if (presenting && m_inTransition) {
        line = "Warning: Attempt to present " + presenting->description() + " on " + description() +
               " while a presentation is in progress!";
    } else if (presenting && (!m_view || !m_view->window())) {
        line = "Warning: Attempt to present " + presenting->description() + " on " + description() +
               " whose view is not in the window hierarchy!";
    } else if (!presenting && m_inTransition) {
        line = "Warning: Attempt to dismiss from view controller " + description() +
               " while a presentation or dismiss is in progress!";
    } else {
        return false;
    }
    log(line);
    return true;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> viewControllerToPresent, bool animated,
                                           Completion completion) {
    requireMainThread("ViewController::presentViewController");
    auto& presented = viewControllerToPresent;
    ZK_ASSERT(presented, "Application tried to present a nil modal view controller on target " + description());
    ZK_ASSERT(presented.get() != this && !presented->presentingViewController() &&
                  !presented->m_presentedViewController && !(presented->isViewLoaded() && presented->m_view->window()),
              "Application tried to present modally an active controller " + presented->description());
    if (refuseTransition(presented)) {
        return;
    }
    auto self = shared_from_this();
    auto window = m_view->window();
    m_presentedViewController = presented;
    presented->m_presentingViewController = self;
    auto presentedView = presented->view();
    presentedView->setFrame(window->bounds());
    m_inTransition = presented->m_inTransition = true;

    beginAppearanceTransition(false, animated);
    presented->beginAppearanceTransition(true, animated);
    window->addSubview(presentedView);
    afterTransition(animated, [self, presented, completion = std::move(completion)] {
        self->m_view->removeFromSuperview();  // full screen: the presenter leaves the window
        presented->endAppearanceTransition();
        self->endAppearanceTransition();
        self->m_inTransition = presented->m_inTransition = false;
        if (completion) {
            completion();
        }
    });
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion) {
    requireMainThread("ViewController::dismissViewControllerAnimated");
    auto presenter = m_presentedViewController ? shared_from_this() : presentingViewController();
    if (!presenter) {
        if (completion) {
            afterTransition(false, std::move(completion));
        }
        return;
    }
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto c = presenter->m_presentedViewController; c; c = c->m_presentedViewController) {
        chain.push_back(c);
    }
    if (presenter->refuseTransition(nullptr)) {
        return;
    }
    for (const auto& c : chain) {
        if (c->refuseTransition(nullptr)) {
            return;
        }
    }
    auto top = chain.back();
    auto topView = top->view();
    if (auto window = topView->window(); window && presenter->view()->superview() != window) {
        const auto& layers = window->subviews();
        long below = static_cast<long>(layers.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            if (layers[i] == chain.front()->m_view) {
                below = static_cast<long>(i);
            }
        }
        window->insertSubview(presenter->view(), below);
    }
    presenter->m_inTransition = top->m_inTransition = true;

    top->beginAppearanceTransition(false, animated);
    presenter->beginAppearanceTransition(true, animated);
    afterTransition(animated, [presenter, top, chain, completion = std::move(completion)] {
        for (const auto& c : chain) {
            c->m_view->removeFromSuperview();
        }
        presenter->endAppearanceTransition();
        top->endAppearanceTransition();
        presenter->m_presentedViewController.reset();
        for (const auto& c : chain) {
            c->m_presentingViewController.reset();
            c->m_presentedViewController.reset();
        }
        presenter->m_inTransition = top->m_inTransition = false;
        if (completion) {
            completion();
        }
    });
}

std::string ViewController::description() const {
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
