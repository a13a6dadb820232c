// The lumora program.

#include "platform/foundation/Bundle.h"

#include <malloc.h>

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    // llvmpipe runs 2-4 times slower with glibc's default trimming.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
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
    std::cout << "lumora: the app is not built yet\n";
    return 0;
}
