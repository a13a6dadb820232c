/*
 * Plays a list of scripted steps against the game, running in this process in a window of its own,
 * and prints what happened. The constructor builds the driver, accelerometer, audio and window,
 * Start creates the game, and Play takes the steps in order until one fails. Steps that wait, tap
 * or shake turn the main run loop through RunFrame, which also logs newly opened windows and
 * applies the automatic taps. The game's state is read from its own window stack and from the
 * texts the resource object remembers, so Start must come before Play.
 */
#include "tests/game_handset/GameHandset.h"

#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKPartyGameEntry.h"
#include "engine/base/Director.h"
#include "game/CAppDice.h"
#include "game/CDiceServer.h"
#include "game/RootViewController.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/io/CIObasic.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/CWinUI.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationFinish.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/game_handset/HandsetAudio.h"
#include "tests/game_handset/HandsetResource.h"
#include "tests/support/engine/ScriptedAccelerometer.h"
#include "tests/support/game3d/WidgetTap.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <typeinfo>

namespace handset {

namespace {

// The slice of time RunFrame gives the main run loop on each turn.
constexpr double kFrameSeconds = 1.0 / 60;
constexpr const char* kBusyIndicator = "Hollo3D::CWinHUD";  // takes no touches
constexpr double kQuitGrace = 1.0;                          // the program's

// Seconds on the steady clock, so a change of the wall clock moves no deadline. Deadlines, tap
// pauses and stamps are therefore real time, not counted frames.
double HandsetNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The window's dynamic class with its namespaces, such as "Hollo3D::CWinHUD"; a step must spell
// its window the same way to match. Falls back to the mangled name if demangling fails. The name
// is copied before the buffer is freed, and freeing null does nothing.
std::string ClassNameOf(const Hollo3D::CWinUI& window) {
    const char* mangled = typeid(window).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

uint32_t UidOf(const std::string& uid) {
    return Hollo3D::MakeUID(uid.c_str());
}

// Takes the four bytes lowest first: 0x74745f41 gives 0x41, 0x5f, 0x74, 0x74, which reads "A_tt".
std::string HandsetUidText(uint32_t uid) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += static_cast<char>((uid >> (8 * i)) & 0xff);
    }
    return text;
}

}  // namespace

GameHandset::GameHandset(Options options) : m_options(std::move(options)) {
    m_driver = std::make_unique<plat::ui::testing::Driver>();  // before the window: it resets the application
    m_accelerometer = std::make_unique<support::ScriptedAccelerometer>();
    m_audio = std::make_unique<HandsetAudio>();
    plat::DeviceInfo::shared().pinScreen({static_cast<double>(m_options.width), static_cast<double>(m_options.height)},
                                         1.0);
    m_window = plat::ui::Window::create(plat::ui::Rect(0, 0, m_options.width, m_options.height));
    m_root = plat::ui::ViewController::create();
    m_window->setRootViewController(m_root);
    m_window->makeKeyAndVisible();
}

// Finish comes first because it still runs frames, and those may tap the game's view; only then
// are the game and its window let go.
GameHandset::~GameHandset() {
    Finish();
    m_game.reset();
    m_window.reset();
}

bool GameHandset::Start() {
    m_resource = new HandsetResource();
    // The engine and this object share one pointer: TextOf later asks m_resource for the texts it
    // recorded while the game drew.
    Hollo3D::CAppEngine::m_pResource = m_resource;
    // What the resource manager reads from the director, which gets its view only now.
    Hollo3D::CAppEngine::m_nWinWidth = m_options.width;
    Hollo3D::CAppEngine::m_nWinHeight = m_options.height;
    Hollo3D::CAppEngine::m_fContentScale = 1.0f;
    ZKPartyGameEntry::setCreateDuvoReve(
        [] { return std::static_pointer_cast<void>(RootViewController::createDuvoReve()); });
    // The cast back from void is unchecked and relies on the creator set just above returning a
    // RootViewController.
    m_game = std::static_pointer_cast<RootViewController>(ZKPartyGameEntry::createDuvoReve());
    m_started = HandsetNow();
    return m_game != nullptr;
}

// Steps are numbered from 1 in the log. The first failure ends the run with the open windows
// listed. Quit may be the last step, but a step after it makes the run fail without being played.
bool GameHandset::Play(const std::vector<HandsetStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const HandsetStep& step = steps[i];
        const double began = HandsetNow();
        if (m_quit) {
            std::printf("handset: step %zu not played after the quit: %s\n", i + 1, step.source.c_str());
            return false;
        }
        if (!PlayStep(step)) {
            std::printf("handset: step %zu failed after %.1f s (line %d): %s\nhandset: open: %s\n", i + 1,
                        HandsetNow() - began, step.line, step.source.c_str(), DescribeWindows().c_str());
            return false;
        }
        std::printf("handset: step %zu done: %s\n", i + 1, step.source.c_str());
    }
    return true;
}

bool GameHandset::PlayStep(const HandsetStep& step) {
    using Verb = HandsetStep::Verb;
    switch (step.verb) {
        case Verb::Tap:
            return Tap(step);
        case Verb::AutoTap:
            // The rule stays for the rest of the run; the step itself taps nothing and succeeds at
            // once, and RunFrame applies the rule from then on.
            m_autoTaps.push_back({step.window, UidOf(step.uid), 0.0});
            return true;
        case Verb::Shake:
            Shake(step.seconds);
            return true;
        case Verb::WaitWindow:
            return RunUntil([&] { return OpenWindow(step.window) != nullptr; });
        case Verb::WaitGone:
            // Searches the whole stack, closing windows included, whereas OpenWindow passes over
            // those. A window that has begun to close is not gone until it has left the stack.
            return RunUntil([&] {
                for (Hollo3D::CWinUI* window = Hollo3D::CWinUI::s_pWinStack; window != nullptr;
                     window = window->m_pOwner) {
                    if (ClassNameOf(*window) == step.window) {
                        return false;
                    }
                }
                return true;
            });
        case Verb::WaitText:
            return RunUntil([&] {
                Hollo3D::CWinUI* window = OpenWindow(step.window);
                return window != nullptr && TextOf(*window, step.uid) == step.text;
            });
        case Verb::WaitDrawn: {
            std::string text;
            // The text is kept outside the lambda so that the one that ended the wait is the one
            // logged.
            const bool drawn = RunUntil([&] {
                Hollo3D::CWinUI* window = OpenWindow(step.window);
                text = window != nullptr ? TextOf(*window, step.uid) : std::string();
                return !text.empty();
            });
            if (drawn) {
                std::printf("handset: text %s %s: %s\n", step.window.c_str(), step.uid.c_str(), text.c_str());
            }
            return drawn;
        }
        case Verb::WaitLeft:
            return RunUntil(
                [&] { return CAppDice::GetApp() == nullptr && m_root->presentedViewController() == nullptr; });
        case Verb::Signal: {
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before its existence is checked.
            std::ofstream(m_options.signals / step.text) << "\n";
            return std::filesystem::exists(m_options.signals / step.text);
        }
        case Verb::WaitSignal:
            return RunUntil([&] { return std::filesystem::exists(m_options.signals / step.text); });
        case Verb::Stamp: {
            // Without std::fixed the precision would mean six significant digits, and
            // 123456.789012 would be written as 123457.
            std::ofstream(m_options.signals / step.text) << std::fixed << std::setprecision(6) << HandsetNow() << "\n";
            return std::filesystem::exists(m_options.signals / step.text);
        }
        case Verb::Quit:
            Quit();
            return true;
        case Verb::Run: {
            const double until = HandsetNow() + step.seconds;
            while (HandsetNow() < until) {
                RunFrame();
            }
            return true;
        }
        case Verb::Timeout:
            // Holds for every later wait, taps included, until another Timeout step changes it.
            m_bound = step.seconds;
            return true;
        case Verb::Stack: {
            CDiceServer* host = CAppDice::GetHost();
            // Only a hosting game has a shoe to arrange; otherwise the step fails and changes
            // nothing.
            if (host == nullptr || CAppDice::GetApp() == nullptr || CAppDice::GetApp()->m_bHosting == 0) {
                return false;
            }
            int at = host->m_nCardNext;
            for (int card : step.cards) {
                // Overwrites the shoe from the next card on and leaves m_nCardNext where it is.
                // The index wraps: with m_nCardNext at kShoeSize - 1, two cards land in the last
                // slot and in slot 0.
                host->m_shoe[at++ % CDiceServer::kShoeSize] = static_cast<uint8_t>(card);
            }
            return true;
        }
    }
    return false;
}

// Tests the condition before the deadline, so one that already holds costs no frame, and one that
// comes true in the last frame still counts. No frame runs between the successful test and the
// return, so pointers the condition stored are still current.
bool GameHandset::RunUntil(const std::function<bool()>& condition) {
    const double deadline = HandsetNow() + m_bound;
    while (!condition()) {
        if (HandsetNow() > deadline) {
            return false;
        }
        RunFrame();
    }
    return true;
}

void GameHandset::RunFrame() {
    plat::RunLoop::main().runFor(kFrameSeconds);
    // Once the game is gone, the frame count and time keep their last values.
    if (const lumo2d::Director* director = lumo2d::Director::getExistingInstance();
        director != nullptr && CAppDice::GetApp() != nullptr) {
        m_frames = director->getTotalFrames();
        m_lastFrameAt = HandsetNow();
    }
    // Windows are noted before the automatic taps, so a window is looked at for the log before a
    // tap can close it.
    NoteWindows();
    AutoTap();
}

// Compares the stack with that of the previous frame and logs the windows that are new. Boxes put
// off last time are settled first, so one put off below waits for the next call.
void GameHandset::NoteWindows() {
    std::set<Hollo3D::CWinUI*> open;
    for (Hollo3D::CWinUI* window = Hollo3D::CWinUI::s_pWinStack; window != nullptr; window = window->m_pOwner) {
        open.insert(window);
    }
    // A message box whose texts were not drawn when it opened is logged a frame later.
    for (Hollo3D::CWinUI* shown : m_newWindows) {
        // A box no longer on the stack may have been destroyed; NoteMessage must not touch the
        // window when onStack is false.
        NoteMessage(*shown, open.count(shown) != 0, true);
    }
    m_newWindows.clear();
    for (Hollo3D::CWinUI* window : open) {
        if (m_openWindows.count(window) != 0) {
            continue;
        }
        const std::string name = ClassNameOf(*window);
        if (name.find("Message") == std::string::npos) {
            std::printf("handset: window %s\n", name.c_str());
        } else if (!NoteMessage(*window, true, false)) {
            m_newWindows.push_back(window);
        }
    }
    m_openWindows = std::move(open);
}

// Returns false only on the first look, when either text is still empty, and the caller then tries
// once more. The late look logs whatever there is: a title "Hello" without a text comes out as
// "Hello / ".
bool GameHandset::NoteMessage(Hollo3D::CWinUI& window, bool onStack, bool late) {
    const std::string title = onStack ? TextOf(window, "A_tt") : std::string();
    const std::string text = onStack ? TextOf(window, "B_tt") : std::string();
    if (!late && (title.empty() || text.empty())) {
        return false;
    }
    if (onStack) {
        std::printf("handset: message %s / %s\n", title.c_str(), text.c_str());
    } else {
        std::printf("handset: message (closed before it was drawn)\n");
    }
    return true;
}

Hollo3D::CWinUI* GameHandset::OpenWindow(const std::string& className) const {
    for (Hollo3D::CWinUI* window = Hollo3D::CWinUI::s_pWinStack; window != nullptr; window = window->m_pOwner) {
        if (window->IsOpen(false) && ClassNameOf(*window) == className) {
            return window;
        }
    }
    return nullptr;
}

// The topmost open window apart from the busy indicator, which would otherwise hide the window
// that a tap is meant for.
Hollo3D::CWinUI* GameHandset::FrontWindow() {
    for (Hollo3D::CWinUI* window = Hollo3D::CWinUI::s_pWinStack; window != nullptr; window = window->m_pOwner) {
        if (window->IsOpen(false) && ClassNameOf(*window) != kBusyIndicator) {
            return window;
        }
    }
    return nullptr;
}

// The text last recorded for the widget's texture. Empty stands alike for a missing widget, one
// without a text surface and one with no recorded text.
std::string GameHandset::TextOf(Hollo3D::CWinUI& window, const std::string& uid) const {
    const Hollo3D::CWidgetText* widget = window.GetWidgetText(UidOf(uid));
    if (widget == nullptr || widget->m_pTextDC == nullptr) {
        return {};
    }
    const std::string* text = m_resource->LastTextOf(&widget->m_pTextDC->m_texDesc);
    return text != nullptr ? *text : std::string();
}

std::string GameHandset::DescribeWindows() const {
    std::string text;
    for (Hollo3D::CWinUI* window = Hollo3D::CWinUI::s_pWinStack; window != nullptr; window = window->m_pOwner) {
        text += (text.empty() ? "" : ", ") + ClassNameOf(*window) + (window->IsOpen(false) ? "" : " (closing)");
    }
    return text.empty() ? "(none)" : text;
}

bool GameHandset::Tap(const HandsetStep& step) {
    const uint32_t uid = UidOf(step.uid);
    Hollo3D::CWinUI* window = nullptr;
    // Waits until the named window is in front and its widget is visible and enabled. A window of
    // that name lying under another does not count.
    const bool ready = RunUntil([&] {
        window = FrontWindow();
        if (window != nullptr && ClassNameOf(*window) != step.window) {
            window = nullptr;
        }
        const Hollo3D::CWidget* widget = window != nullptr ? window->GetWidget(uid) : nullptr;
        return widget != nullptr && widget->GetState() != Hollo3D::CWidget::STATE_DISABLED &&
               (widget->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0;
    });
    if (!ready) {
        return false;
    }
    const auto at = support::WidgetCentre(*window, uid);
    m_driver->tap(m_game->view(), plat::ui::Point{at->x, at->y});
    // Gives the game a frame to act on the tap before the next step looks at it.
    RunFrame();
    return true;
}

// Makes at most one tap a frame, by the first rule that fits the front window, since that tap may
// change which window is in front.
void GameHandset::AutoTap() {
    constexpr double kAutoTapPause = 0.5;  // a closing question is not answered twice
    Hollo3D::CWinUI* top = FrontWindow();
    if (top == nullptr) {
        return;
    }
    for (AutoTapRule& rule : m_autoTaps) {
        const Hollo3D::CWidget* widget = top->GetWidget(rule.uid);
        if (widget == nullptr || widget->GetState() == Hollo3D::CWidget::STATE_DISABLED ||
            (widget->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) == 0 || HandsetNow() - rule.lastTap < kAutoTapPause ||
            ClassNameOf(*top) != rule.window) {
            continue;
        }
        rule.lastTap = HandsetNow();
        const auto at = support::WidgetCentre(*top, rule.uid);
        std::printf("handset: auto-tap %s %s\n", rule.window.c_str(), HandsetUidText(rule.uid).c_str());
        m_driver->tap(m_game->view(), plat::ui::Point{at->x, at->y});
        return;
    }
}

void GameHandset::Shake(double seconds) {
    const double until = HandsetNow() + seconds;
    for (int frame = 0; HandsetNow() < until; ++frame) {
        // Changes sign every three frames: frames 0 to 2 give 2.5, frames 3 to 5 give -2.5, with
        // -1.25 and 1.25 on the second axis.
        const double swing = (frame / 3) % 2 == 0 ? 2.5 : -2.5;
        m_accelerometer->inject({swing, -swing / 2, -1.0, HandsetNow()});
        RunFrame();
    }
}

void GameHandset::Quit() {
    const double began = HandsetNow();
    plat::ui::Application::shared().terminate();
    // The teardown is handed over as a callback along with the grace period; the time logged below
    // covers both calls.
    plat::ui::ApplicationFinish(kQuitGrace, [] { ZKAppDelegate::tearDown(); });
    m_quit = true;
    std::printf("handset: quit in %.3f s, the game %s\n", HandsetNow() - began,
                CAppDice::GetApp() == nullptr ? "freed" : "still running");
}

// Does nothing when the game has already been freed, as after a completed Quit. Otherwise it runs
// frames for a full second after asking the game to exit, without stopping early.
void GameHandset::Finish() {
    if (CAppDice::GetApp() != nullptr) {
        CAppDice::ExitDuvoReve();
        const double until = HandsetNow() + 1.0;
        while (HandsetNow() < until) {
            RunFrame();
        }
    }
}

}  // namespace handset
