/*
 * Passes the platform's lifecycle and size events on to two receivers, the 2D engine's director
 * and the running CAppDice, either of which may be absent when an event comes.
 */
#include "game/AppDelegate.h"

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "game/CAppDice.h"
#include "game/HelloWorld.h"

#include <optional>

namespace {

std::optional<AppDelegate>& appDelegateSlot() {
    // An optional instead of a plain static, so resetForTesting can destroy the instance and the
    // next shared() builds a new one in the same slot; a reference kept across a reset is no
    // longer valid.
    static std::optional<AppDelegate> slot;
    return slot;
}

}  // namespace

AppDelegate& AppDelegate::shared() {
    std::optional<AppDelegate>& slot = appDelegateSlot();
    if (!slot) {
        slot.emplace();
    }
    return *slot;
}

void AppDelegate::resetForTesting() {
    appDelegateSlot().reset();
}

bool AppDelegate::applicationDidFinishLaunching() {
    lumo2d::Director* director = lumo2d::Director::getInstance();
    if (director->getOpenGLView() == nullptr) {
        director->setOpenGLView(lumo2d::GLView::create("My Game"));
    }
    director->setDisplayStats(true);
    director->setAnimationInterval(kAnimationInterval);
    director->runWithScene(HelloWorld::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // Asks for a director that already exists, so a late event does not create one.
    if (lumo2d::Director* director = lumo2d::Director::getExistingInstance()) {
        director->stopAnimation();
    }
    if (CAppDice* app = CAppDice::GetApp()) {
        app->OnPause(true);
    }
}

void AppDelegate::applicationWillEnterForeground() {
    if (lumo2d::Director* director = lumo2d::Director::getExistingInstance()) {
        director->startAnimation();
    }
    if (CAppDice* app = CAppDice::GetApp()) {
        app->OnPause(false);
    }
}

void AppDelegate::applicationScreenSizeChanged(int newWidth, int newHeight) {
    CAppDice* app = CAppDice::GetApp();
    // Both sides must match to skip: a turn from 800x600 to 600x800 still resizes.
    if (app == nullptr ||
        (newWidth == Hollo3D::CAppEngine::m_nCurrWidth && newHeight == Hollo3D::CAppEngine::m_nCurrHeight)) {
        return;
    }
    app->OnSize(newWidth, newHeight);
    Hollo3D::CAppEngine::BindOSFramebuffer();
}
