#include "platform/ui/WindowHost.h"

#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Create.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"
#include "tests/support/XServer.h"

#include "platform/ui/tests/XTestBursts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace plat::ui;

// Without an X server at the display named, no window opens, and the error says what GLFW found.
TEST(WindowHost, WithoutAServerSaysWhy) {
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv display("DISPLAY", ":64999");
    std::string error;
    EXPECT_FALSE(plat::ui::WindowHost::open("Lumora", &error));
    EXPECT_EQ(error, "no display for a window: X11: Failed to open display :64999");
}

// A view that counts the touches that begin on it.
class TouchedView : public View {
public:
    using View::View;
    void touchesBegan(const Touches&, const Event&) override { ++touches; }
    int touches = 0;
};

class WindowHostGl : public UiFixture {
protected:
    // The host's window on an X server of the test's own, white with `view` on it: false unless the
    // server lists the window (its id then in `id`) and a frame was shown.
    bool showWindow(int firstDisplay, const std::shared_ptr<View>& view) {
        server = support::startXServer(firstDisplay, "1024x768x24");
        if (!server) {
            ADD_FAILURE() << "no X server";
            return false;
        }
        display.emplace("DISPLAY", server->display);
        wayland.emplace("WAYLAND_DISPLAY", std::nullopt);
        std::string error;
        host = WindowHost::open("Lumora", &error);
        if (!host) {
            ADD_FAILURE() << error;
            return false;
        }
        window = Window::create(Screen::mainScreen().bounds());
        window->setBackgroundColor(plat::Color::whiteColor());
        window->addSubview(view);
        window->makeKeyAndVisible();
        return plat::testing::waitUntil([&] {
            clock.advance(0);
            const auto found = support::xdotool(server->display, {"search", "--onlyvisible", "--name", "^Lumora$"});
            id = found.out.substr(0, found.out.find('\n'));
            return !id.empty() && host->framesShown() > 0;
        });
    }

    std::optional<support::XServer> server;
    std::optional<ScopedEnv> display;
    std::optional<ScopedEnv> wayland;
    std::unique_ptr<WindowHost> host;
    std::shared_ptr<Window> window;
    std::string id;
};

// The window on an X server of the test's own. At rest nothing is drawn in a second of the clock;
// a click comes through while the clock stands still, as the host reads the display's events when
// they come rather than on a timer; a marked view gives one frame, and the screen shows the view's
// colour where the view is (neither upside down nor with its channels swapped).
TEST_F(WindowHostGl, DrawsOnlyForAChangeAndReadsEventsAsTheyCome) {
    auto target = create<TouchedView>(Rect(0, 0, 200, 200));
    ASSERT_TRUE(showWindow(170, target));

    clock.advance(0.5);
    const unsigned long frames = host->framesShown();
    const unsigned long renders = window->renderCount();
    clock.advance(1);
    EXPECT_EQ(host->framesShown(), frames);
    EXPECT_EQ(window->renderCount(), renders);

    support::xdotool(server->display, {"mousemove", "--window", id, "100", "100", "click", "1"});
    EXPECT_TRUE(plat::testing::waitUntil([&] { return target->touches == 1; })) << "the click with the clock still";

    clock.advance(1);
    const unsigned long before = host->framesShown();
    target->setBackgroundColor(plat::Color::redColor());
    clock.advance(1);
    EXPECT_EQ(host->framesShown(), before + 1);

    const auto geometry = support::xdotool(server->display, {"getwindowgeometry", "--shell", id}).out;
    const auto number = [&](const std::string& name) {
        const auto at = geometry.find(name + "=");
        return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + name.size() + 1));
    };
    const int left = number("X");
    const int top = number("Y");
    std::optional<support::ScreenPixels> screen;
    EXPECT_TRUE(plat::testing::waitUntil([&] {
        screen = support::screenPixels(server->display);
        return screen && screen->at(left + 100, top + 100) == 0xFF0000;
    })) << std::hex
        << (screen ? screen->at(left + 100, top + 100) : 0);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->at(left + 100, top + 600), 0xFFFFFFU);
    EXPECT_EQ(screen->at(left + 600, top + 100), 0xFFFFFFU);
}

// The window resized by the server: the next frames fill it at its new size, the picture scaled
// down (the view's colour only in its scaled-down place), not drawn at the old size.
TEST_F(WindowHostGl, AResizedWindowIsDrawnAtItsNewSize) {
    auto target = create<View>(Rect(0, 0, 200, 200));
    ASSERT_TRUE(showWindow(180, target));
    support::xdotool(server->display, {"windowsize", id, "512", "384"});
    for (const auto& [colour, expected] :
         {std::pair{plat::Color::blueColor(), 0x0000FFU}, {plat::Color::greenColor(), 0x00FF00U}}) {
        target->setBackgroundColor(colour);
        const uint32_t rgb = expected;
        std::optional<support::ScreenPixels> shown;
        EXPECT_TRUE(plat::testing::waitUntil([&] {
            clock.advance(0.1);
            shown = support::screenPixels(server->display, id);
            return shown && shown->width == 512 && shown->at(50, 50) == rgb;
        })) << std::hex
            << (shown ? shown->at(50, 50) : 0);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->at(150, 150), 0xFFFFFFU);
        EXPECT_EQ(shown->at(150, 50), 0xFFFFFFU);
        EXPECT_EQ(shown->at(500, 370), 0xFFFFFFU);
    }
}

// A view that notes when each touch begins and ends on it and each key typed to it arrives, on the
// real clock.
class InputTimesView : public View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    void touchesBegan(const Touches&, const Event&) override { began.push_back(plat::Clock::realNow()); }
    void touchesEnded(const Touches&, const Event&) override { ended.push_back(plat::Clock::realNow()); }
    void insertText(const std::string&) override { typed.push_back(plat::Clock::realNow()); }
    std::vector<double> began;
    std::vector<double> ended;
    std::vector<double> typed;
};

// Bursts of a click, a key and a wheel notch while the window rests and while a view changes every
// frame (each frame drawn and swapped): every event reaches the view within 50 ms of going to the
// server, none is lost, round after round. The X library reads events off the connection inside
// other calls (a swap, the pointer asked while a click is handled), where the connection then shows
// nothing new to read: the test makes such a call too, in every other pair of rounds.
TEST_F(WindowHostGl, EveryClickKeyAndWheelNotchArrivesAtOnce) {
    constexpr int kRounds = 200;
    constexpr double kBound = 0.050;
    auto target = create<InputTimesView>(Rect(0, 0, 400, 400));
    ASSERT_TRUE(showWindow(190, target));
    auto animated = create<View>(Rect(500, 0, 400, 400));
    window->addSubview(animated);
    ASSERT_TRUE(target->becomeFirstResponder());
    support::xdotool(server->display, {"mousemove", "--sync", "--window", id, "200", "200"});
    XTestBursts bursts(server->display);

    const auto mode = [](bool moving, bool readMeanwhile) {
        return std::string(moving ? " (drawing" : " (at rest") + (readMeanwhile ? ", read meanwhile)" : ")");
    };
    int late = 0;
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bool moving = round % 2 == 1;
        const bool readMeanwhile = round % 4 >= 2;
        const unsigned long framesBefore = host->framesShown();
        bursts.send(round % 3);
        if (readMeanwhile) {
            bursts.sentAt(round);
            XTestBursts::roundTripOnWindowConnection();
        }
        const auto arrived = [&] {
            return target->began.size() >= size_t(2 * round + 2) && target->ended.size() >= size_t(2 * round + 1) &&
                   target->typed.size() >= size_t(round + 1);
        };
        for (const double end = plat::Clock::realNow() + 1; !arrived() && plat::Clock::realNow() < end;) {
            if (moving) {
                animated->setBackgroundColor(host->framesShown() % 2 == 0 ? plat::Color::redColor()
                                                                          : plat::Color::blueColor());
            }
            clock.advance(moving ? WindowHost::kFrameInterval : 0);
            plat::RunLoop::main().waitForWork(0.002);
        }
        const std::vector<double> sent = bursts.sentAt(round);
        ASSERT_EQ(sent.size(), size_t(XTestBursts::kEvents));
        const std::vector<std::pair<const std::vector<double>*, size_t>> received{
            {&target->began, size_t(2 * round)},
            {&target->ended, size_t(2 * round)},
            {&target->typed, size_t(round)},
            {&target->began, size_t(2 * round + 1)}};
        for (size_t event = 0; event < received.size(); ++event) {
            const auto& [times, index] = received[event];
            if (times->size() <= index) {
                ++lost;
                ADD_FAILURE() << "round " << round << mode(moving, readMeanwhile) << ": event " << event
                              << " did not arrive within a second";
                continue;
            }
            const double delay = (*times)[index] - sent[event];
            if (delay > kBound) {
                ++late;
                ADD_FAILURE() << "round " << round << mode(moving, readMeanwhile) << ": event " << event
                              << " arrived after " << delay * 1000 << " ms";
            }
        }
        if (moving) {
            EXPECT_GT(host->framesShown(), framesBefore) << "round " << round << " drew no frame";
        }
        // The wheel's drag ends, so that the next notch begins a touch of its own.
        clock.advance(0.2);
        ASSERT_TRUE(plat::testing::waitUntil([&] { return target->ended.size() >= size_t(2 * round + 2); }));
        if (lost + late > 10) {
            FAIL() << "stopped after round " << round;
        }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(late, 0);
}

}  // namespace
