// BMFont descriptions, text or binary, read from a file as a label loads them.

#include "engine/2d/BMFontConfiguration.h"

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("lumora-bmfont-fuzz-" + std::to_string(getpid()) + ".fnt")).string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto* configuration = new lumo2d::BMFontConfiguration();
    (void)configuration->initWithFNTfile(file);
    configuration->release();
    return 0;
}
