#pragma once
// An X server of the test's own (Xvfb, -noreset, no TCP), and xdotool run against it. The display
// number is one whose lock file (/tmp/.X<n>-lock, seen from every network namespace) the server
// could take: a server started with -displayfd takes none, so that two of them in two namespaces
// both get :0 and share its socket path and compiled keymap. -noreset keeps the server in its
// first generation while short clients such as xdotool come and go; otherwise each one leaving
// rebuilds it, keymap compiler run and all.

#include "tests/support/BackgroundProcess.h"
#include "tests/support/Subprocess.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

struct XServer {
    std::unique_ptr<BackgroundProcess> process;
    std::string display;  // ":<n>"
};

// The first display from `firstDisplay` on that a new server took and that listens in this thread's
// network namespace (never one another server holds); none after 50 tries.
std::optional<XServer> startXServer(int firstDisplay, const std::string& screen = "1024x768x24");

// xdotool with DISPLAY set to `display`.
ProcessResult xdotool(const std::string& display, std::vector<std::string> arguments);

// What the screen shows, as xwd reads it: one 0xRRGGBB word a pixel, rows from the top.
struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

// The screen of `display`, or only the window given by its id (xwd writes the screen in a format
// read here no more once a window was resized); none when xwd fails or reads a depth other than
// 24 or 32 bits.
std::optional<ScreenPixels> screenPixels(const std::string& display, const std::string& window = {});

}  // namespace support
