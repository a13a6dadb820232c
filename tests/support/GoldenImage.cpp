/*
 * Compares a drawn picture with a stored PNG, or rewrites that PNG when the environment asks for
 * it, and pins the fonts so that text is drawn alike on different machines. GoldenFonts points
 * fontconfig at a configuration of its own while it lives. It has to exist before fontconfig loads
 * its configuration, since a later change of the variable does not alter one already loaded.
 */
#include "tests/support/GoldenImage.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/PngCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace support {

namespace {

constexpr const char* kFontConfigVariable = "FONTCONFIG_FILE";

void compare(const plat::Image& picture, const std::filesystem::path& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden " << path;
    const plat::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto golden = plat::decodePNG(bytes);
    ASSERT_TRUE(golden) << "unreadable golden " << path;
    // A size mismatch returns here, which keeps the loops below within both pictures.
    ASSERT_EQ(golden->width(), picture.width()) << name;
    ASSERT_EQ(golden->height(), picture.height()) << name;
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t p = picture.pixel(x, y);
            const uint32_t q = golden->pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                // Each of the four bytes is compared by itself, as int so that the difference can
                // be negative: 0x10 against 0x12 gives 2 and fails, 0x10 against 0x11 gives 1 and
                // passes.
                worst = std::max(worst, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            }
        }
    }
    // Checked once for the whole picture, so a bad one gives one failure and not one per pixel.
    EXPECT_LE(worst, 1) << name;
}

}  // namespace

void expectGoldenImage(const plat::Image& picture, const std::string& name) {
    const char* data = std::getenv("LUMORA_TEST_DATA");
    ASSERT_NE(data, nullptr) << "LUMORA_TEST_DATA is not set";
    const auto path = std::filesystem::path(data) / "golden" / (name + ".png");
    // Only the exact value "1" rewrites the golden; such a run compares nothing.
    if (const char* update = std::getenv("LUMORA_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        auto png = plat::encodePNG(picture);
        ASSERT_TRUE(png);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
        return;
    }
    compare(picture, path, name);
}

GoldenFonts::GoldenFonts(const std::filesystem::path& folder) {
    if (const char* old = std::getenv(kFontConfigVariable)) {
        // Copied, as the setenv() below may invalidate the pointer.
        m_previous = old;
    }
    const auto conf = folder / "fonts.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the variable names it.
    std::ofstream(conf) << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>)" << (folder / "fontconfig").string()
                        << R"(</cachedir>
  <selectfont><rejectfont><glob>*Mono*</glob><glob>*Serif*</glob><glob>*ExtraLight*</glob><glob>*Condensed*</glob></rejectfont></selectfont>
  <match target="pattern"><edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit></match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
  </match>
</fontconfig>
)";
    setenv(kFontConfigVariable, conf.c_str(), 1);
}

GoldenFonts::~GoldenFonts() {
    // A variable that was unset is removed again, not left empty.
    if (m_previous) {
        setenv(kFontConfigVariable, m_previous->c_str(), 1);
    } else {
        unsetenv(kFontConfigVariable);
    }
}

}  // namespace support
