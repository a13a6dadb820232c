#include "platform/ui/WindowHost.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Without an X server at the display named, no window opens, and the error says what GLFW found.
TEST(WindowHost, WithoutAServerSaysWhy) {
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv display("DISPLAY", ":64999");
    std::string error;
    EXPECT_FALSE(plat::ui::WindowHost::open("Lumora", &error));
    EXPECT_EQ(error, "no display for a window: X11: Failed to open display :64999");
}

}  // namespace
