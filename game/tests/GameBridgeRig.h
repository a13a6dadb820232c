#pragma once
// The game started as the main screen's tile starts it: a key window with a root screen, then
// RootViewController::createDuvoReve, all inside a network namespace of the test's own, in a
// private app home, on the manual clock (the engine's display link is a run-loop timer), with a
// headless Mesa view, recorded audio and the log recorded. Frames come by moving the clock.
// When the rig goes, a game still running is ended the way the lobby's "LB01" ends it. HostDice
// hosts Liar's Dice on a scripted receiver.

#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewProtocol.h"
#include "engine/platform/LMDirectorCaller.h"
#include "game/AppDelegate.h"
#include "game/CAppDice.h"
#include "game/CMsound.h"
#include "game/CThreadWait.h"
#include "game/CUILobby.h"
#include "game/RootViewController.h"
#include "game/tests/GameAppRig.h"
#include "game/tests/LogText.h"
#include "game/tests/RecordingAudio.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/io/CDirectory.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/ui/CWinUI.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace gametest {

class GameBridgeRig {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 270;

    GameBridgeRig() {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        m_searchPaths = lumo2d::FileUtils::getInstance()->getSearchPaths();
        plat::DeviceInfo::shared().pinDeviceName("Dice Tester");
        plat::DeviceInfo::shared().pinScreen({kWidth, kHeight}, 1.0);
        CMsound::ResetForTesting();
        lumo2d::GLViewProtocol::resetTouchesForTesting();
        window = plat::ui::Window::create(plat::ui::Rect(0, 0, kWidth, kHeight));
        root = plat::ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        clock.advance(0);
    }
    ~GameBridgeRig() {
        if (CAppDice::GetApp() != nullptr) {
            CAppDice::ExitDuvoReve();
            run(1.0);
        }
        game.reset();
        if (lumo2d::Director* director = lumo2d::Director::getExistingInstance()) {
            director->end();
            director->mainLoop();
        }
        AppDelegate::resetForTesting();
        lumo2d::LMDirectorCaller::destroy();
        lumo2d::GLViewProtocol::resetTouchesForTesting();
        CMsound::ResetForTesting();
        lumo2d::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        Hollo3D::CDirectory::ResetCurrentForTesting();
        Hollo3D::RenderFlags = Hollo3D::kDefaultRenderFlags;
        CAppDice::s_bPreview = 1;
    }
    GameBridgeRig(const GameBridgeRig&) = delete;
    GameBridgeRig& operator=(const GameBridgeRig&) = delete;

    // Starts the game through the bridge; its client's start-up thread done, then `settle` seconds
    // of frames (by 1.2 s the presentation has ended and the lobby has opened).
    void start(double settle = 1.2) {
        resource = new TextRecordingResource();
        Hollo3D::CAppEngine::m_pResource = resource;
        // What the resource manager reads from the director, which gets its view only now.
        Hollo3D::CAppEngine::m_nWinWidth = kWidth;
        Hollo3D::CAppEngine::m_nWinHeight = kHeight;
        Hollo3D::CAppEngine::m_fContentScale = 1.0f;
        const size_t logged = log.lines().size();
        game = RootViewController::createDuvoReve();
        CThreadWait::Join();
        startOutput = LogText(log, logged);
        run(settle);
    }
    // Display-link frames of 1/60 s for `seconds`.
    void run(double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / 60) {
            clock.advance(1.0 / 60);
        }
    }
    // A finger on the window's widget, through the window, then a few frames; false when there
    // is no such widget.
    bool tap(Hollo3D::CWinUI& window, const char* uid) {
        const auto at = support::WidgetCentre(window, Hollo3D::MakeUID(uid));
        if (!at) {
            return false;
        }
        driver.tap(gameView(), plat::ui::Point{at->x, at->y});
        run(0.1);
        return true;
    }
    // The window's view of the game, where fingers land.
    std::shared_ptr<plat::ui::View> gameView() const { return game->view(); }
    static Hollo3D::CWinUI* TopWindow() { return Hollo3D::CWinUI::s_pWinStack; }

    support::NetNamespace space;
    support::NetNamespace::Enter inside{space};
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;  // before the window: it resets the application
    plat::LogCapture log;
    RecordingAudio audio;
    std::shared_ptr<plat::ui::Window> window;
    std::shared_ptr<plat::ui::ViewController> root;
    std::shared_ptr<RootViewController> game;
    std::string startOutput;
    TextRecordingResource* resource = nullptr;  // the engine's, from the start on

private:
    std::vector<std::string> m_searchPaths;
};

// "Host" for Liar's Dice in the lobby, the scripted receiver's display started: the host
// starts on its thread and its room opens.
inline void HostDice(GameBridgeRig& rig, support::ScriptedTransmitter& transmitter) {
    ASSERT_TRUE(rig.tap(*CAppDice::GetApp()->m_pUILobby, "BV01"));
    ASSERT_TRUE(transmitter.fire<ZKTransmitterBlock>("startWifi.success"));
    rig.run(0.1);
    CThreadWait::Join();
    rig.run(0.6);
}

}  // namespace gametest
