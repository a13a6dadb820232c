#pragma once
// What the sending web browser's benchmarks stand on: a private app home (removed at the end), a
// pad of 1024x768 with a scripted receiver selected, a window with a root screen up, and malloc
// set as the app's main() sets it.

#include "app/receivers/ZKDeviceController.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/app/ScriptedTransmitter.h"
#include "tests/support/app/SelectedReceiver.h"

#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

struct PadBrowserHome {
    explicit PadBrowserHome(const std::string& name) {
        // Large blocks stay with the process, as the app's main() has it.
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        home = mkdtemp(pattern.data());
        setenv("LUMORA_HOME", home.c_str(), 1);
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
        support::selectScriptedReceiver(*registry, transmitter);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    ~PadBrowserHome() {
        window->setRootViewController(nullptr);
        plat::testing::waitUntil([] { return false; }, 0.2);
        ZKDeviceController::resetForTesting();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }

    std::filesystem::path home;
    std::shared_ptr<support::ScriptedTransmitter> transmitter = support::ScriptedTransmitter::create();
    std::shared_ptr<ZKDeviceController> registry = ZKDeviceController::sharedDeviceController();
    std::shared_ptr<plat::ui::Window> window = plat::ui::Window::create({0, 0, 1024, 768});
    std::shared_ptr<plat::ui::ViewController> root = plat::ui::ViewController::create();
};
