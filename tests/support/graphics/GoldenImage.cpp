/*
 * Makes the golden comparison a test expectation and gives a test its own font configuration. The
 * configuration is chosen by an environment variable, so it holds for the whole process, and
 * GoldenFonts objects that overlap must end in reverse order.
 */
#include "tests/support/graphics/GoldenImage.h"

#include "platform/graphics/GraphicsContext.h"
#include "tests/support/graphics/Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace support {

namespace {

constexpr const char* kFontConfigVariable = "FONTCONFIG_FILE";

}  // namespace

void expectGoldenImage(const plat::Image& picture, const std::string& name) {
    EXPECT_TRUE(matchesGolden(picture, name));
}

GoldenFonts::GoldenFonts(const std::filesystem::path& folder) {
    // Copied, since setenv may invalidate the pointer. An unset variable leaves m_previous empty,
    // and the destructor then unsets it again.
    if (const char* old = std::getenv(kFontConfigVariable)) {
        m_previous = old;
    }
    const auto conf = folder / "fonts.conf";
    // The stream creates the file but no folders, so `folder` has to exist. The temporary closes
    // the file at the end of this statement, before the fonts are reloaded.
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
    plat::GraphicsContext::reloadFonts();
}

GoldenFonts::~GoldenFonts() {
    if (m_previous) {
        setenv(kFontConfigVariable, m_previous->c_str(), 1);
    } else {
        unsetenv(kFontConfigVariable);
    }
    plat::GraphicsContext::reloadFonts();
}

}  // namespace support
