#pragma once
// Pictures (plat::Image) against golden PNGs (support::matchesGolden), one step per channel
// allowed; LUMORA_UPDATE_GOLDENS=1 writes the pictures as the new goldens. Text in such pictures
// comes from a font set-up of the test's own (GoldenFonts), so that it draws alike everywhere.

#include "platform/graphics/Image.h"

#include <filesystem>
#include <optional>
#include <string>

namespace support {

// Compares the picture with <golden>/<name>.png, or writes it when asked to; fails the test on a
// missing golden, another size or a pixel further off.
void expectGoldenImage(const plat::Image& picture, const std::string& name);

// While it lives, fontconfig offers only DejaVu Sans (no mono, serif, light or condensed faces),
// antialiased without hinting; its configuration and cache live in `folder`.
class GoldenFonts {
public:
    explicit GoldenFonts(const std::filesystem::path& folder);
    ~GoldenFonts();
    GoldenFonts(const GoldenFonts&) = delete;
    GoldenFonts& operator=(const GoldenFonts&) = delete;

private:
    std::optional<std::string> m_previous;
};

}  // namespace support
