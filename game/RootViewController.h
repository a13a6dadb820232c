#pragma once
// The game's full-screen screen: it shows the engine's GL view, landscape only, with the status bar
// hidden, and is the view the game asks to hold or release the TV and to show table frames on it.
// It passes the application's background and foreground on to the engine's application and the
// view's size on to the engine. The main screen keeps the one createDuvoReve returns. Main thread.
//
// Holding the TV starts the Wi-Fi display of the selected receiver's transmitter behind
// "Lumora Connecting..."; once it runs the host starts (unless one is active), and when it
// cannot start, or there is no receiver or transmitter to ask, the game explains it in a box.
//
// However the screen goes (the lobby's exit, the main screen closing it, a quit), the game ends
// first, so that a later start begins clean; a screen it presents over itself only covers it, and
// the game goes on.

#include "game/IGameView.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace lumo2d {
class LMEAGLView;
}

class RootViewController : public plat::ui::ViewController, public IGameView {
public:
    static constexpr unsigned kSupportedOrientations = 24;  // the two landscape orientations
    static constexpr unsigned kDepthFormat = 0x88F0;        // 24-bit depth, 8-bit stencil
    static constexpr float kBusyHideDelay = 0.3f;
    static constexpr const char* kCastFailTitle = "Fail to cast table-screen";
    static constexpr const char* kCastFailText = "Please check:\n1. Cast-device is occupied\n2. Wi-Fi connection";

    // Makes the engine's view over the key window, presents the game's screen from the key
    // window's root (or what it presents), starts the game and the engine's frames. Null when no
    // GL view can be made.
    static std::shared_ptr<RootViewController> createDuvoReve();
    // true: occupies the selected receiver's TV; false: releases it.
    static void occupyLumora(bool occupy);
    // Lets the engine's view go and stops observing.
    void exitDuvoReve();

    ~RootViewController() override;
    void init() override;

    bool shouldAutorotate() override { return true; }
    unsigned supportedInterfaceOrientations() override { return kSupportedOrientations; }
    // The key window takes the screen's bounds and the engine the view's size.
    void traitCollectionDidChange();
    void didRotateFromInterfaceOrientation(plat::ui::InterfaceOrientation fromOrientation) override;
    void viewWillTransitionToSize(plat::ui::Size size, plat::ui::TransitionCoordinator& coordinator) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void OccupyTV(bool occupy) override { occupyLumora(occupy); }
    // Once: the game is leaving, or its screen is going already.
    void DismissGameView() override;
    void SendImage(const plat::Image& frame) override;
    void WhenReadyForFrame(std::function<void()> ready) override;

    lumo2d::LMEAGLView* windowParent() const { return m_pWindowParent; }

private:
    void handleEnteredBackground();
    void handleEnteredForeground();
    // Ends the game this screen shows, unless it is leaving already (the director ends on its
    // next loop).
    void endGame();
    // The engine's view's size to the engine's application.
    static void handOverScreenSize();

    lumo2d::LMEAGLView* m_pWindowParent = nullptr;  // retained until exitDuvoReve
    bool m_bLeaving = false;                        // the screen is being dismissed
};
