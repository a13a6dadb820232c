#include "platform/ui/Storyboard.h"

#include "platform/core/Assert.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/NamedRegistry.h"
#include "platform/ui/ViewController.h"

namespace plat::ui {

namespace {

NamedRegistry<Storyboard::Layout>& layouts() {
    static auto* shared = new NamedRegistry<Storyboard::Layout>();
    return *shared;
}

}  // namespace

void Storyboard::registerStoryboard(const std::string& name, Layout layout) {
    layouts().add(name, std::move(layout));
}

bool Storyboard::isRegistered(const std::string& name) {
    return layouts().contains(name);
}

void Storyboard::resetForTesting() {
    layouts().clear();
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const std::string& name) {
    auto layout = layouts().find(name);
    ZK_ASSERT(layout, "Could not find a storyboard named '" + name + "'");
    return std::make_shared<Storyboard>(name, std::move(*layout));
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    return instantiateViewControllerWithIdentifier(m_layout.initialViewController);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    requireMainThread("Storyboard::instantiateViewControllerWithIdentifier");
    auto found = m_layout.factories.find(identifier);
    ZK_ASSERT(found != m_layout.factories.end(),
              "Storyboard (" + m_name + ") doesn't contain a view controller with identifier '" + identifier + "'");
    auto controller = found->second();
    ZK_ASSERT(controller, "Storyboard (" + m_name + ") made no view controller for '" + identifier + "'");
    // Every controller of the scene (a container and what it holds) wakes, the inner ones first. A
    // controller another storyboard already made (a factory that opens a storyboard of its own)
    // keeps that storyboard, whose segues it names, and does not wake twice.
    auto wake = [storyboard = shared_from_this()](const std::shared_ptr<ViewController>& c, auto& self) -> void {
        if (c->storyboard()) {
            return;
        }
        c->setStoryboard(storyboard);
        for (const auto& child : c->childViewControllers()) {
            self(child, self);
        }
        c->awakeFromNib();
    };
    wake(controller, wake);
    return controller;
}

}  // namespace plat::ui
