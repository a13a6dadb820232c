/*
 * Puts the game on the screen and its table on the TV, and takes both down again. createDuvoReve
 * builds the GL view, wraps it in the controller, presents that, and only then gives the director
 * its view and starts the game. The answers to a TV request come back through the main queue to
 * free functions that look the game up afresh, since it may have ended meanwhile. A close from
 * either side, DismissGameView or endGame, sets m_bLeaving, so the second of the two does nothing.
 * The GL view is released last, once the screen is gone.
 */
#include "game/RootViewController.h"

#include "app/receivers/ZKDeviceController.h"
#include "app/sending/SendToDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "engine/base/Director.h"
#include "engine/host/EngineView.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "game/AppDelegate.h"
#include "game/CAppDice.h"
#include "game/CDiceController.h"
#include "game/CThreadWait.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/Window.h"

#include <utility>

namespace {

// The game's controller while a game runs.
CDiceController* rootGameController() {
    // The application is checked first, so the controller is asked for only while a game exists.
    // Callers must expect null.
    return CAppDice::GetApp() != nullptr ? CAppDice::GetController() : nullptr;
}

void rootDisplayStarted() {
    plat::logDebug("WIFI Display started.");
    if (CDiceController* controller = rootGameController()) {
        controller->HideBusy(nullptr, RootViewController::kBusyHideDelay);
    }
    // Fetched again, not assumed: this runs from the queue, and without a game there is no table
    // to send and no host to start.
    CAppDice* app = CAppDice::GetApp();
    if (app == nullptr) {
        return;
    }
    app->ResendTable();  // a display started anew shows the table as it is
    // A display that restarts during a game finds its host active, and no second host thread is
    // started.
    if (!app->IsHostActive()) {
        CThreadWait::StartHostThread();
    }
}

// Also the way out when there is no transmitter to ask. The busy indicator is told to go before
// the box is shown, and with the game gone only the log line remains.
void rootDisplayFailed() {
    plat::logDebug("WIFI Display fail to start.");
    if (CDiceController* controller = rootGameController()) {
        controller->HideBusy(nullptr, RootViewController::kBusyHideDelay);
    }
    if (CAppDice* app = CAppDice::GetApp()) {
        app->ShowMessage(nullptr, RootViewController::kCastFailTitle, RootViewController::kCastFailText);
    }
}

}  // namespace

std::shared_ptr<RootViewController> RootViewController::createDuvoReve() {
    const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
    plat::logDebugf("%s: screen(%dx%d)", __func__, static_cast<int>(screen.size.width),
                    static_cast<int>(screen.size.height));
    const std::shared_ptr<plat::ui::Window> keyWindow = plat::ui::Application::shared().keyWindow();
    // Without a key window the screen's bounds size the view. The presenting step below is then
    // skipped too, but the game still starts.
    const plat::ui::Rect frame = keyWindow != nullptr ? keyWindow->bounds() : screen;
    lumo2d::LMEAGLView* eaglView = lumo2d::LMEAGLView::viewWithFrame(
        lumo2d::Rect(static_cast<float>(frame.origin.x), static_cast<float>(frame.origin.y),
                     static_cast<float>(frame.size.width), static_cast<float>(frame.size.height)),
        lumo2d::kEAGLColorFormatRGBA8, kDepthFormat, false, nullptr, false, 0);
    if (eaglView == nullptr) {
        plat::logDebugf("%s: no GL view", __func__);
        return nullptr;
    }
    eaglView->layoutSubviews();

    auto controller = plat::ui::create<RootViewController>();
    // This is the controller's own reference. exitDuvoReve or the destructor gives it back,
    // whichever comes first.
    eaglView->retain();
    controller->m_pWindowParent = eaglView;
    controller->setEdgesForExtendedLayout(plat::ui::RectEdgeAll);
    controller->setView(lumo2d::ui::EngineView::create(frame, eaglView));
    plat::ui::Application::shared().setStatusBarHidden(true);

    if (keyWindow != nullptr && keyWindow->rootViewController() != nullptr) {
        std::shared_ptr<plat::ui::ViewController> presenter = keyWindow->rootViewController();
        // If the root already presents a screen, that screen presents the game. Only one level is
        // followed.
        if (auto presented = presenter->presentedViewController()) {
            presenter = presented;
        }
        presenter->presentViewController(controller, true);
    }

    // The order counts: the director has its GL view before the game is made, and both are there
    // before run() starts the frames. The game gets a plain pointer to the controller and does not
    // keep it alive.
    lumo2d::Director::getInstance()->setOpenGLView(lumo2d::GLView::createWithEAGLView(eaglView));
    CAppDice::CreateGameApp(controller.get());
    AppDelegate::shared().run();
    return controller;
}

void RootViewController::occupyLumora(bool occupy) {
    const auto registry = ZKDeviceController::sharedDeviceController();
    const auto device = registry->selectedDevice();
    // Looked up at each call, so a release acts on the receiver selected now. With no device or no
    // transmitter, a release only writes the log line.
    const auto transmitter = device != nullptr ? registry->dataTransmitterForDevice(device) : nullptr;
    if (!occupy) {
        if (transmitter != nullptr) {
            transmitter->stopWifiDisplay();
        }
        plat::logDebug("disconnect by DuvoReve");
        return;
    }
    if (CDiceController* controller = rootGameController()) {
        controller->ShowBusy("Lumora Connecting...");
    }
    plat::logDebugf("will connect by DuvoReve(%s)", CAppDice::GetVersion());
    if (transmitter != nullptr) {
        // Both outcomes are queued on the main thread, because they touch the game and its boxes.
        // The queued functions capture no controller, so a screen closed while the display is
        // starting leaves no dangling pointer behind.
        transmitter->startWifi(
            [] { plat::DispatchQueue::main().async(rootDisplayStarted); },
            [](const std::optional<plat::Error>&) { plat::DispatchQueue::main().async(rootDisplayFailed); },
            [] { plat::logDebug("WIFI Display disconnected"); }, plat::Value());
    } else {
        // Nobody would ever answer: the indicator would stay over the lobby for good.
        plat::DispatchQueue::main().async(rootDisplayFailed);
    }
    plat::logDebug("did connect by DuvoReve");
}

// Covers a controller that goes without exitDuvoReve having run. After exitDuvoReve the pointer is
// null, so the view is not released twice.
RootViewController::~RootViewController() {
    plat::logDebugf("%s", "dealloc");
    if (m_pWindowParent != nullptr) {
        m_pWindowParent->release();
    }
}

void RootViewController::init() {
    ViewController::init();
    auto& center = plat::NotificationCenter::defaultCenter();
    // shared_from_this needs a shared pointer that already owns the object, so this cannot move
    // into a constructor. The observers capture only the weak pointer: they do not keep the screen
    // alive, and a notice that comes after its end does nothing.
    const std::weak_ptr<RootViewController> weak = std::static_pointer_cast<RootViewController>(shared_from_this());
    center.addObserver(weak, plat::ui::UIApplicationDidEnterBackgroundNotification, nullptr,
                       [weak](const plat::Notification&) {
                           if (auto self = weak.lock()) {
                               self->handleEnteredBackground();
                           }
                       });
    center.addObserver(weak, plat::ui::UIApplicationWillEnterForegroundNotification, nullptr,
                       [weak](const plat::Notification&) {
                           if (auto self = weak.lock()) {
                               self->handleEnteredForeground();
                           }
                       });
    // A quit ends the game while the run loop still turns, so that its peers say goodbye.
    center.addObserver(weak, plat::ui::UIApplicationWillTerminateNotification, nullptr,
                       [weak](const plat::Notification&) {
                           if (auto self = weak.lock()) {
                               self->endGame();
                           }
                       });
}

// May run twice: the pointer is cleared after its release, so a second call finds nothing to give
// back. From here on windowParent() is null.
void RootViewController::exitDuvoReve() {
    if (m_pWindowParent != nullptr) {
        m_pWindowParent->release();
        m_pWindowParent = nullptr;
    }
    auto& center = plat::NotificationCenter::defaultCenter();
    if (isViewLoaded()) {
        center.removeObserver(view().get());
    }
    center.removeObserver(this);
}

void RootViewController::handleEnteredBackground() {
    plat::logDebugf("%s", __func__);
    if (lumo2d::Application* application = lumo2d::Application::getInstance()) {
        application->applicationDidEnterBackground();
    }
}

void RootViewController::handleEnteredForeground() {
    plat::logDebugf("%s", __func__);
    if (lumo2d::Application* application = lumo2d::Application::getInstance()) {
        application->applicationWillEnterForeground();
    }
}

void RootViewController::traitCollectionDidChange() {
    const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
    // Null after exitDuvoReve; the log then shows a scale of 1.0.
    const lumo2d::LMEAGLView* eaglView = m_pWindowParent;
    plat::logDebugf("%s: (%d,%d)-(%dx%d), scale(%3.1f)", __func__, static_cast<int>(screen.origin.x),
                    static_cast<int>(screen.origin.y), static_cast<int>(screen.size.width),
                    static_cast<int>(screen.size.height), eaglView != nullptr ? eaglView->contentScaleFactor() : 1.0);
    // The window takes its bounds before the handover, because handOverScreenSize reads the GL
    // view's frame and not `screen`.
    if (auto keyWindow = plat::ui::Application::shared().keyWindow()) {
        keyWindow->setFrame(screen);
    }
    handOverScreenSize();
}

void RootViewController::didRotateFromInterfaceOrientation(plat::ui::InterfaceOrientation fromOrientation) {
    ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    handOverScreenSize();
}

// Called before the view has its new size, so nothing is handed to the engine here.
// traitCollectionDidChange and didRotateFromInterfaceOrientation do that.
void RootViewController::viewWillTransitionToSize(plat::ui::Size size, plat::ui::TransitionCoordinator& coordinator) {
    plat::logDebugf("%s, ViewSize(%dx%d)", __func__, static_cast<int>(size.width), static_cast<int>(size.height));
    ViewController::viewWillTransitionToSize(size, coordinator);
}

void RootViewController::viewWillDisappear(bool animated) {
    plat::logDebugf("%s", __func__);
    ViewController::viewWillDisappear(animated);
    // Covered by a screen it presents, the game goes on.
    if (presentedViewController()) {
        return;
    }
    // Closed from outside (the main screen's rebuild, a quit): the game ends first, so that no
    // game outlives its screen.
    endGame();
    // Reached also when endGame returned at once because the game was leaving already, so the TV
    // is released on either way out.
    occupyLumora(false);
}

void RootViewController::viewDidDisappear(bool animated) {
    plat::logDebugf("%s", __func__);
    ViewController::viewDidDisappear(animated);
    // The GL view is let go here and not in viewWillDisappear, since a closing animation may still
    // show it. A screen that is only covered keeps it.
    if (!presentedViewController()) {
        exitDuvoReve();
    }
}

void RootViewController::DismissGameView() {
    // exchange gives back the old value: the first call gets false and dismisses, a later one gets
    // true and does nothing.
    if (!std::exchange(m_bLeaving, true)) {
        dismissViewControllerAnimated(true);
    }
}

void RootViewController::endGame() {
    CDiceController* controller = rootGameController();
    // The last test protects a newer game: an old screen that closes late finds another view in
    // the controller and leaves that game running.
    if (m_bLeaving || controller == nullptr || controller->GetViewController() != this) {
        return;
    }
    // Its screen is going already, or the whole app is: nothing more to dismiss.
    m_bLeaving = true;
    // If the game asks its view to go away during this call, DismissGameView finds m_bLeaving set
    // and does not dismiss a second time.
    CAppDice::ExitDuvoReve();
}

void RootViewController::SendImage(const plat::Image& frame) {
    SendToDevice::sendImage(shared_from_this(), frame);
}

void RootViewController::WhenReadyForFrame(std::function<void()> ready) {
    SendToDevice::whenReadyForImage(std::move(ready));
}

void RootViewController::handOverScreenSize() {
    lumo2d::Director* director = lumo2d::Director::getExistingInstance();
    lumo2d::GLView* glView = director != nullptr ? director->getOpenGLView() : nullptr;
    lumo2d::LMEAGLView* eaglView = glView != nullptr ? glView->getEAGLView() : nullptr;
    // Any missing link ends the handover quietly. That can happen while the screen is being
    // presented, as the director gets its GL view only afterwards.
    if (eaglView == nullptr) {
        return;
    }
    const lumo2d::Rect& bounds = eaglView->frame();
    // The casts drop fractions: a width of 667.5 is handed over as 667.
    AppDelegate::shared().applicationScreenSizeChanged(static_cast<int>(bounds.size.width),
                                                       static_cast<int>(bounds.size.height));
}
