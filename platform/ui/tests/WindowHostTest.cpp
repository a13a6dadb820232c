#include "platform/ui/WindowHost.h"

#include "platform/core/ManualClock.h"
#include "platform/ui/Create.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

class WindowHostGl : public UiFixture {};

// The window on an X server of the test's own. At rest nothing is drawn in a second of the clock;
// a click comes through while the clock stands still, as the host reads the display's events when
// they come rather than on a timer; a marked view gives one frame, and the screen shows the view's
// colour where the view is (neither upside down nor with its channels swapped).
TEST_F(WindowHostGl, DrawsOnlyForAChangeAndReadsEventsAsTheyCome) {
    const auto server = support::startXServer(170, "1024x768x24");
    ASSERT_TRUE(server) << "no X server";
    ScopedEnv display("DISPLAY", server->display);
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    std::string error;
    auto host = WindowHost::open("Lumora", &error);
    ASSERT_TRUE(host) << error;
    auto window = Window::create(Screen::mainScreen().bounds());
    window->setBackgroundColor(plat::Color::whiteColor());
    auto target = create<TouchedView>(Rect(0, 0, 200, 200));
    window->addSubview(target);
    window->makeKeyAndVisible();
    std::string id;
    ASSERT_TRUE(plat::testing::waitUntil([&] {
        clock.advance(0);
        const auto found = support::xdotool(server->display, {"search", "--onlyvisible", "--name", "^Lumora$"});
        id = found.out.substr(0, found.out.find('\n'));
        return !id.empty() && host->framesShown() > 0;
    }));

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

}  // namespace
