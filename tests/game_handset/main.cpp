// A handset of the party game for end-to-end tests: headless on Mesa, on the real clock, with its
// own app home and device name. Told to, it first connects the dongle at an address as the main
// screen's receiver, then starts the game from the main screen's entry and plays a step file
// (see HandsetStep.h). Every line goes to standard output; the exit code is 0 when every step
// passed, 1 for a failed step and 2 for wrong arguments or a start that failed.
//
//   game_handset --name Ann --home DIR --steps FILE [--signals DIR]
//                [--receiver ADDRESS] [--bundle DIR] [--size WxH]

#include "app/receivers/ZKDeviceController.h"
#include "platform/foundation/DeviceInfo.h"
#include "tests/game_handset/GameHandset.h"
#include "tests/game_handset/HandsetStep.h"
#include "tests/support/app/LoopbackDongle.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

int HandsetUsage(const std::string& problem) {
    std::fprintf(stderr,
                 "game_handset: %s\nusage: game_handset --name NAME --home DIR --steps FILE "
                 "[--signals DIR] [--receiver ADDRESS] [--bundle DIR] [--size WxH]\n",
                 problem.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; i += 2) {
        const std::string key = argv[i];
        if (key.rfind("--", 0) != 0 || i + 1 >= argc) {
            return HandsetUsage("\"" + key + "\" needs a value");
        }
        options[key.substr(2)] = argv[i + 1];
    }
    for (const char* required : {"name", "home", "steps"}) {
        if (options.count(required) == 0) {
            return HandsetUsage(std::string("--") + required + " is missing");
        }
    }
    std::string error;
    const auto steps = handset::HandsetStep::ReadFile(options["steps"], &error);
    if (!steps) {
        return HandsetUsage(error);
    }
    handset::GameHandset::Options handsetOptions;
    handsetOptions.signals = options.count("signals") != 0 ? options["signals"] : options["home"];
    if (options.count("size") != 0 &&
        std::sscanf(options["size"].c_str(), "%dx%d", &handsetOptions.width, &handsetOptions.height) != 2) {
        return HandsetUsage("--size is WIDTHxHEIGHT");
    }

    const std::filesystem::path home = options["home"];
    std::filesystem::create_directories(home);
    ::setenv("LUMORA_HOME", home.c_str(), 1);
    ::setenv("LUMORA_CONFIG", (home / "config.json").c_str(), 1);
    if (options.count("bundle") != 0) {
        ::setenv("LUMORA_BUNDLE", options["bundle"].c_str(), 1);
    }
    plat::DeviceInfo::shared().pinDeviceName(options["name"]);

    int code = 0;
    {
        handset::GameHandset handset(handsetOptions);
        if (options.count("receiver") != 0) {
            auto registry = ZKDeviceController::sharedDeviceController();
            if (!support::connectDongle(*registry, {options["receiver"]})) {
                std::printf("handset: cannot connect the receiver at %s\n", options["receiver"].c_str());
                return 2;
            }
            std::printf("handset: receiver %s connected\n", options["receiver"].c_str());
        }
        if (!handset.Start()) {
            std::printf("handset: the game did not start\n");
            return 2;
        }
        code = handset.Play(*steps) ? 0 : 1;
        std::printf("handset: %u frames in %.1f s, %.1f a second\n", handset.FramesDrawn(), handset.SecondsRunning(),
                    handset.SecondsRunning() > 0 ? handset.FramesDrawn() / handset.SecondsRunning() : 0.0);
        handset.Finish();
    }
    ZKDeviceController::resetForTesting();
    std::printf("handset: %s\n", code == 0 ? "finished" : "stopped");
    return code;
}
