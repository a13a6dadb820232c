// Prints the browser command the app starts (BrowserArguments: its program, then its arguments for
// the profile given), one a line, so that the bare DevTools clients start the same browser with the
// same flags as the app, whatever they are in this tree.
//
//   build/bench/bench/bench_browser_command PROFILE_FOLDER

#include "platform/web/BrowserArguments.h"

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROFILE_FOLDER\n", argv[0]);
        return 2;
    }
    std::printf("%s\n", plat::web::BrowserArguments::program().c_str());
    for (const auto& argument : plat::web::BrowserArguments::forProfile(argv[1], geteuid() == 0)) {
        std::printf("%s\n", argument.c_str());
    }
    return 0;
}
