// The lumora program: the application on the main run loop, shown in a window when a display
// exists and headless otherwise. SIGINT and SIGTERM end it as closing the window does, and SIGPIPE
// is ignored (a child or peer that goes fails a write, never the app); after the
// application's will-terminate the main run loop turns while goodbyes are still on their way out
// (the last key to the receiver), for at most one more second of clock time, and not at all when
// none is. Without a display, or with `--screenshots DIR`, pictures of the window go to DIR (by
// default <app home>/screenshots).
// `--help` prints every flag and where this run keeps its home, settings and documents; a flag it
// does not know is an error with the same text. On the way out the app's own objects go before
// the exit handlers run, which never run beside a queue's block.

#include "app/shell/WindowPictureFolder.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKPartyGameEntry.h"
#include "engine/platform/LMES2Renderer.h"
#include "game/RootViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/ProcessExit.h"
#include "platform/core/RunLoop.h"
#include "platform/documents/PageStack.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/media/QuietSound.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationFinish.h"
#include "platform/ui/InstallProgramHooks.h"
#include "platform/ui/WindowHost.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr double kTerminationGrace = 1.0;

int printVersion() {
    const auto& bundle = plat::Bundle::main();
    auto version = bundle.infoString("CFBundleShortVersionString");
    if (!version) {
        std::cerr << "lumora: cannot read the version from " << bundle.bundlePath() / "Info.plist"
                  << "\n";
        return 1;
    }
    std::cout << "lumora " << *version << "\n";
    return 0;
}

// Turns SIGINT and SIGTERM into the application's termination on the main run loop.
void terminateOnSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        return;
    }
    const int fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) {
        return;
    }
    plat::RunLoop::main().addFdSource(fd, POLLIN, [fd](short) {
        signalfd_siginfo info{};
        while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        plat::ui::Application::shared().terminate();
    });
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

// The flags, then where this run keeps its files: the app home and the settings file as resolved
// from the environment now.
std::string usage() {
    const auto home = plat::paths::homeLocation();
    return "usage: lumora [--screenshots DIR]\n"
           "       lumora --version | --help\n"
           "\n"
           "  --screenshots DIR  write pictures of the window to DIR (without a display they go to\n"
           "                     " +
           (home / "screenshots").string() +
           ")\n"
           "  --version          print the version and exit\n"
           "  --help             print this text and exit\n"
           "\n"
           "App home:      " +
           home.string() +
           " ($LUMORA_HOME, else $XDG_DATA_HOME/lumora)\n"
           "Settings file: " +
           plat::Settings::defaultFile().string() +
           " ($LUMORA_CONFIG, else config.json in the app home; see README.md)\n"
           "Documents:     " +
           (home / "Documents").string() + " (the Document tile, Music and Video list the files here)\n";
}

struct Arguments {
    enum class Action { run, version, help, wrong } action = Action::run;
    std::optional<std::string> screenshots;
    std::string wrong;  // what was wrong, for Action::wrong
};

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            arguments.action = Arguments::Action::help;
            return arguments;
        }
        if (argument == "--version") {
            arguments.action = Arguments::Action::version;
        } else if (argument == "--screenshots" && i + 1 < argc) {
            arguments.screenshots = argv[++i];
        } else {
            arguments.action = Arguments::Action::wrong;
            arguments.wrong =
                argument == "--screenshots" ? "--screenshots needs a folder" : "unknown argument " + argument;
            return arguments;
        }
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // llvmpipe runs 2-4 times slower with glibc's default trimming.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const Arguments arguments = parseArguments(argc, argv);
    switch (arguments.action) {
        case Arguments::Action::help:
            std::cout << usage();
            return 0;
        case Arguments::Action::wrong:
            std::cerr << "lumora: " << arguments.wrong << "\n" << usage();
            return 2;
        case Arguments::Action::version:
            return printVersion();
        case Arguments::Action::run:
            break;
    }
    // Before any thread starts: the environment is still the main thread's alone, and every
    // thread keeps the signals blocked.
    plat::media::quietSound();
    signal(SIGPIPE, SIG_IGN);
    terminateOnSignals();
    // The engine's message box and the services' URLs reach the application through these.
    plat::ui::installProgramHooks();
    // Office files open in the web view as pages LibreOffice made.
    plat::documents::PageStack::install();
    std::unique_ptr<plat::ui::WindowHost> host;
    if (hasDisplay()) {
        std::string error;
        host = plat::ui::WindowHost::open("Lumora", &error);
        if (!host) {
            plat::log("lumora: no window (" + error + "), running without one");
        }
    }
    if (host) {
        // The game draws in the window's GL context, so the window shows its frames.
        lumo2d::LMES2Renderer::setContextFactory([window = host.get()] { return window->sharedContext(); });
    }
    // The main screen's game tile opens the party game through this entry.
    ZKPartyGameEntry::setCreateDuvoReve(
        [] { return std::static_pointer_cast<void>(RootViewController::createDuvoReve()); });
    std::unique_ptr<WindowPictureFolder> pictures;
    if (const auto& folder = arguments.screenshots; folder || !host) {
        pictures = std::make_unique<WindowPictureFolder>(folder ? std::filesystem::path(*folder)
                                                                : plat::paths::home() / "screenshots");
        plat::log("lumora: pictures of the window go to " + pictures->folder().string());
    }
    const int status = plat::ui::ApplicationMain(argc, argv, [] { return ZKAppDelegate::create(); });
    // The app's objects go before the exit handlers take the platform's thread-locals; what their
    // ends still send (a socket's last writes) has the rest of the grace.
    const double graceEnds = plat::ui::ApplicationFinish(kTerminationGrace, [] { ZKAppDelegate::tearDown(); });
    pictures.reset();
    host.reset();
    // The exit handlers wait for the queues' last blocks, up to the rest of the grace.
    plat::ProcessExit::leave(status, std::max(0.0, graceEnds - plat::Clock::now()));
}
