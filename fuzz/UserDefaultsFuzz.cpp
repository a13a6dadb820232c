// The user-defaults file as the app finds it at start: read, then a few kinds of key asked for and
// one value written back.

#include "platform/foundation/UserDefaults.h"

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto file =
        std::filesystem::temp_directory_path() / ("lumora-defaults-fuzz-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    plat::UserDefaults defaults(file);
    for (const char* key : {"vendorString", "lastDevice", "volume", "firstRun"}) {
        (void)defaults.stringForKey(key);
        (void)defaults.integerForKey(key);
        (void)defaults.doubleForKey(key);
        (void)defaults.boolForKey(key);
        (void)defaults.dataForKey(key);
    }
    defaults.setInteger(1, "firstRun");
    return 0;
}
