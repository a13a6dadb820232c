#include "tests/support/XServer.h"

#include "platform/core/ManualClock.h"

#include <bit>
#include <fstream>

namespace support {

namespace {

// Whether display `number` listens on its abstract socket in this thread's network namespace,
// where only a server the test started can have made it (after taking the display's lock).
bool listensHere(int number) {
    const std::string name = "@/tmp/.X11-unix/X" + std::to_string(number);
    std::ifstream sockets("/proc/thread-self/net/unix");
    for (std::string line; std::getline(sockets, line);) {
        if (line.size() > name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0 &&
            line[line.size() - name.size() - 1] == ' ') {
            return true;
        }
    }
    return false;
}

// Whether display `number`'s lock file names the process: a server whose display another one
// holds (one of another program's, in the same namespace) ends, but that other one listens meanwhile.
bool holdsDisplay(int number, pid_t pid) {
    std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
    long holder = 0;
    return lock >> holder && holder == long(pid);
}

// A big-endian 32-bit word of xwd's header.
uint32_t headerWord(const std::string& bytes, size_t index) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) {
        word = word << 8 | uint8_t(bytes[index * 4 + i]);
    }
    return word;
}

// The mask's colour as a byte.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    return mask == 0 ? 0 : (pixel & mask) >> std::countr_zero(mask) & 0xFF;
}

}  // namespace

std::optional<XServer> startXServer(int firstDisplay, const std::string& screen) {
    for (int number = firstDisplay; number < firstDisplay + 50; ++number) {
        XServer server{nullptr, ":" + std::to_string(number)};
        server.process = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"Xvfb", server.display, "-noreset", "-nolisten", "tcp", "-screen", "0", screen});
        // One whose display another server holds ends at once; clients of one that listens wait
        // for it to serve them.
        bool listens = false;
        plat::testing::waitUntil(
            [&] {
                listens = listensHere(number) && holdsDisplay(number, server.process->pid());
                return listens || server.process->waitForExit(0).has_value();
            },
            30);
        if (listens) {
            return server;
        }
    }
    return std::nullopt;
}

std::optional<ScreenPixels> screenPixels(const std::string& display, const std::string& window) {
    std::vector<std::string> argv{"xwd", "-silent", "-display", display};
    if (window.empty()) {
        argv.push_back("-root");
    } else {
        argv.insert(argv.end(), {"-id", window});
    }
    const std::string bytes = runProcess(argv).out;
    constexpr size_t kHeaderWords = 25;
    if (bytes.size() < kHeaderWords * 4) {
        return std::nullopt;
    }
    const uint32_t headerSize = headerWord(bytes, 0);
    const auto width = int(headerWord(bytes, 4));
    const auto height = int(headerWord(bytes, 5));
    const bool mostSignificantFirst = headerWord(bytes, 7) == 1;
    const uint32_t bitsPerPixel = headerWord(bytes, 11);
    const size_t bytesPerLine = headerWord(bytes, 12);
    const uint32_t masks[] = {headerWord(bytes, 14), headerWord(bytes, 15), headerWord(bytes, 16)};
    const size_t start = size_t(headerSize) + size_t(headerWord(bytes, 19)) * 12;  // after the colour map
    if (bitsPerPixel != 32 || width <= 0 || height <= 0 || bytesPerLine < size_t(width) * 4 ||
        bytes.size() < start + bytesPerLine * size_t(height)) {
        return std::nullopt;
    }
    ScreenPixels screen{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(&bytes[start + size_t(y) * bytesPerLine + size_t(x) * 4]);
            const uint32_t pixel = mostSignificantFirst ? uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]
                                                        : uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
            screen.rgb[size_t(y) * size_t(width) + size_t(x)] =
                channel(pixel, masks[0]) << 16 | channel(pixel, masks[1]) << 8 | channel(pixel, masks[2]);
        }
    }
    return screen;
}

ProcessResult xdotool(const std::string& display, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"env", "DISPLAY=" + display, "xdotool"});
    return runProcess(arguments);
}

}  // namespace support
