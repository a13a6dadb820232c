#include "tests/support/XServer.h"

#include "platform/core/ManualClock.h"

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
                listens = listensHere(number);
                return listens || server.process->waitForExit(0).has_value();
            },
            30);
        if (listens) {
            return server;
        }
    }
    return std::nullopt;
}

ProcessResult xdotool(const std::string& display, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"env", "DISPLAY=" + display, "xdotool"});
    return runProcess(arguments);
}

}  // namespace support
