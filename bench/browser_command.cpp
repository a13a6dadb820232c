// Prints how the app starts its browser in a browser folder (BrowserArguments): its program, then
// its arguments for FOLDER/profile, one a line; then an empty line and the variables it runs with
// (FOLDER/home its home), NAME=VALUE a line. The bare DevTools clients start the same browser with
// the same flags and home as the app, whatever they are in this tree.
//
//   build/bench/bench/bench_browser_command FOLDER

#include "platform/web/BrowserArguments.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::printf("%s\n", plat::web::BrowserArguments::program().c_str());
    for (const auto& argument : plat::web::BrowserArguments::forProfile(folder / "profile", geteuid() == 0)) {
        std::printf("%s\n", argument.c_str());
    }
    std::printf("\n");
    for (const auto& [name, value] : plat::web::BrowserArguments::environment(folder / "home")) {
        std::printf("%s=%s\n", name.c_str(), value.c_str());
    }
    return 0;
}
