#pragma once
// One handset playing the party game on the real clock, headless: a key window with a root
// screen, the game started through the main screen's entry, and a step file played against it.
// Each window that opens, each message box, each sound and each step done is one line on
// standard output, prefixed "handset: ".

#include "tests/game_handset/HandsetStep.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Hollo3D {
class CWinUI;
}
namespace plat::ui {
class ViewController;
class Window;
namespace testing {
class Driver;
}
}  // namespace plat::ui
namespace support {
class ScriptedAccelerometer;
}
class RootViewController;

namespace handset {

class HandsetAudio;
class HandsetResource;

class GameHandset {
public:
    struct Options {
        std::filesystem::path signals;  // the folder of the signal files
        int width = 480;                // the screen in points
        int height = 270;
    };

    explicit GameHandset(Options options);
    ~GameHandset();
    GameHandset(const GameHandset&) = delete;
    GameHandset& operator=(const GameHandset&) = delete;

    // Starts the game through the main screen's entry; false when it gave no screen.
    bool Start();
    // Plays the steps in order; false at the first that failed (its line printed with what was
    // open).
    bool Play(const std::vector<HandsetStep>& steps);
    // Ends a game still running, as leaving it from the lobby does.
    void Finish();
    // The program's quit: the application terminates, then the run loop turns only while
    // goodbyes are on their way (at most the program's grace), and the app's objects go.
    void Quit();

    // The engine's frames while the game ran, and the seconds from its start to the last of them.
    unsigned FramesDrawn() const { return m_frames; }
    double SecondsRunning() const { return m_lastFrameAt - m_started; }

private:
    bool PlayStep(const HandsetStep& step);
    // Frames until the condition holds, at most the step bound; false when it never did.
    bool RunUntil(const std::function<bool()>& condition);
    void RunFrame();
    // Logs the windows that opened since the last frame.
    void NoteWindows();
    // Logs a message box with its title and text; false, nothing logged, when they were not drawn
    // yet and it is not late.
    bool NoteMessage(Hollo3D::CWinUI& window, bool onStack, bool late);
    Hollo3D::CWinUI* OpenWindow(const std::string& className) const;
    // The top window that is open and not the busy indicator.
    static Hollo3D::CWinUI* FrontWindow();
    std::string TextOf(Hollo3D::CWinUI& window, const std::string& uid) const;
    std::string DescribeWindows() const;
    bool Tap(const HandsetStep& step);
    // Taps the widgets of the standing rules whose window is on top.
    void AutoTap();
    void Shake(double seconds);

    Options m_options;
    double m_bound = 30.0;
    double m_started = 0.0;
    unsigned m_frames = 0;
    double m_lastFrameAt = 0.0;
    bool m_quit = false;
    std::unique_ptr<plat::ui::testing::Driver> m_driver;
    std::unique_ptr<support::ScriptedAccelerometer> m_accelerometer;
    std::unique_ptr<HandsetAudio> m_audio;
    HandsetResource* m_resource = nullptr;  // the engine's
    std::shared_ptr<plat::ui::Window> m_window;
    std::shared_ptr<plat::ui::ViewController> m_root;
    std::shared_ptr<RootViewController> m_game;
    struct AutoTapRule {
        std::string window;
        uint32_t uid = 0;
        double lastTap = 0.0;
    };
    std::vector<AutoTapRule> m_autoTaps;
    std::set<Hollo3D::CWinUI*> m_openWindows;
    std::vector<Hollo3D::CWinUI*> m_newWindows;  // message boxes not drawn yet when they opened
};

}  // namespace handset
