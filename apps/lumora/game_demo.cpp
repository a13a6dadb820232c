// Shows the party game in the window host the way the main screen's tile starts it: a key window
// with a plain root screen, then the game's entry. The mouse is one finger. Runs for the given
// number of seconds (default 10), then prints the frames shown and leaves the game. The game's
// peers broadcast on the network: run it in a network namespace of its own.

#include "engine/base/Director.h"
#include "engine/platform/LMES2Renderer.h"
#include "game/CAppDice.h"
#include "game/RootViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/InstallProgramHooks.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

constexpr double kLeftCheckSeconds = 1.0;

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    plat::ui::installProgramHooks();

    std::string error;
    auto host = plat::ui::WindowHost::open("Lumora game", &error);
    if (!host) {
        std::fprintf(stderr, "game demo: %s\n", error.c_str());
        return 1;
    }
    host->setCloseHandler([] { plat::RunLoop::main().stop(); });
    lumo2d::LMES2Renderer::setContextFactory([&host] { return host->sharedContext(); });

    auto window = plat::ui::Window::create(plat::ui::Screen::mainScreen().bounds());
    auto root = plat::ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto game = RootViewController::createDuvoReve();
    if (!game) {
        std::fprintf(stderr, "game demo: no GL view\n");
        return 1;
    }

    // The run ends at the time, at the window's close or when the game has left.
    auto left = plat::Timer::scheduledTimer(kLeftCheckSeconds, true, [](plat::Timer&) {
        if (CAppDice::GetApp() == nullptr) {
            plat::RunLoop::main().stop();
        }
    });
    plat::RunLoop::main().runFor(seconds);
    left->invalidate();
    lumo2d::Director* director = lumo2d::Director::getExistingInstance();
    std::printf("game demo: %u engine frames, %lu window frames\n", director ? director->getTotalFrames() : 0u,
                host->framesShown());
    if (CAppDice::GetApp() != nullptr) {
        CAppDice::ExitDuvoReve();
        plat::RunLoop::main().runFor(1.0);
    }
    game.reset();
    window.reset();
    return 0;
}
