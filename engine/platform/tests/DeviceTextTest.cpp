// Texts drawn into RGBA bitmaps: sizes, margins and placement in a box, fallback fonts, the
// premultiplied byte order, the outline under the fill, and the size pango-view gives the same text.

#include "engine/2d/FontDefinition.h"
#include "engine/platform/Device.h"
#include "platform/graphics/GraphicsContext.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// Renders strings through the device's text call and inspects the resulting pixels. A definition
// of font, size, box, colour and stroke goes into a drawing helper, which returns a bitmap holding
// the bytes, the size and the premultiplied flag; the tests then look for inked rows and columns
// or count exact colours. Expected sizes come from two independent sources, the graphics context's
// own text measurement and the pango-view program, so that program and the DejaVu fonts have to be
// installed.
struct Bitmap {
    Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    // Rows run from the top without padding, four bytes to a pixel: in a bitmap 200 wide, pixel
    // (1, 2) starts at byte (2 * 200 + 1) * 4 = 1604. There is no bounds check, so x and y must
    // lie inside a non-null bitmap.
    const unsigned char* at(int x, int y) const { return data.getBytes() + (size_t(y) * width + x) * 4; }
    // Any non-zero alpha counts as ink, including faint antialiased edges. A blank or empty bitmap
    // gives -1.
    int firstInkedRow() const {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (at(x, y)[3] != 0) {
                    return y;
                }
            }
        }
        return -1;
    }
    // Matches all four bytes exactly, so blended edge pixels are left out and only solid colour is
    // counted.
    int count(unsigned char r, unsigned char g, unsigned char b, unsigned char a) const {
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = at(x, y);
                n += p[0] == r && p[1] == g && p[2] == b && p[3] == a;
            }
        }
        return n;
    }
};

FontDefinition definition(const std::string& font = "DejaVu Sans", int size = 20) {
    FontDefinition def;
    def._fontName = font;
    def._fontSize = size;
    return def;
}

Bitmap draw(const char* text, const FontDefinition& def, Device::TextAlign align = Device::TextAlign::TOP_LEFT) {
    Bitmap bitmap;
    // The size and flag are filled in by reference during the call, while the bytes are its return
    // value.
    bitmap.data = Device::getTextureDataForText(text, def, align, bitmap.width, bitmap.height, bitmap.premultiplied);
    return bitmap;
}

TEST(DeviceText, UnboxedTextIsItsMeasuredSizePlusTheStrokeMargins) {
    FontDefinition def = definition();
    const plat::Size size = plat::GraphicsContext::sizeOfText("Lumora 42", {"DejaVu Sans", 20});
    Bitmap plain = draw("Lumora 42", def);
    ASSERT_FALSE(plain.data.isNull());
    EXPECT_EQ(plain.width, static_cast<int>(std::ceil(size.width)));
    EXPECT_EQ(plain.height, static_cast<int>(std::ceil(size.height)));
    EXPECT_EQ(plain.data.getSize(), int64_t(plain.width) * plain.height * 4);
    EXPECT_TRUE(plain.premultiplied);

    def._stroke._strokeEnabled = true;
    def._stroke._strokeSize = 1.5f;  // a margin of 2 on every side
    Bitmap stroked = draw("Lumora 42", def);
    // The stroke size of 1.5 becomes a whole margin of 2, taken left and right as well as above
    // and below, so each dimension grows by 4.
    EXPECT_EQ(stroked.width, plain.width + 4);
    EXPECT_EQ(stroked.height, plain.height + 4);
}

TEST(DeviceText, VerticalNibblePlacesTheTextInTheBox) {
    FontDefinition def = definition();
    def._dimensions = Size(200, 100);
    // Measured against the box width of 200 and rounded up, because the free space in the box is
    // what remains below a text of this height.
    const int h =
        static_cast<int>(std::ceil(plat::GraphicsContext::sizeOfText("Hello", {"DejaVu Sans", 20}, 200).height));
    const Bitmap top = draw("Hello", def, Device::TextAlign::TOP);
    ASSERT_EQ(top.width, 200);
    ASSERT_EQ(top.height, 100);
    const int topRow = top.firstInkedRow();
    ASSERT_GE(topRow, 0);
    // Subtracting the top-aligned row cancels the blank space above the letters, leaving only the
    // shift. With h = 24 the centred text would move down by (100 - 24) / 2 = 38 and the bottom
    // one by 76.
    EXPECT_EQ(draw("Hello", def, Device::TextAlign::CENTER).firstInkedRow() - topRow, (100 - h) / 2);
    EXPECT_EQ(draw("Hello", def, Device::TextAlign::BOTTOM).firstInkedRow() - topRow, 100 - h);
}

TEST(DeviceText, HorizontalNibbleAlignsInTheBoxWidth) {
    FontDefinition def = definition();
    def._dimensions = Size(300, 0);
    // Columns form the outer loop so that the leftmost ink is found, not the ink of the topmost
    // row.
    auto firstInkedColumn = [](const Bitmap& b) {
        for (int x = 0; x < b.width; ++x) {
            for (int y = 0; y < b.height; ++y) {
                if (b.at(x, y)[3] != 0) {
                    return x;
                }
            }
        }
        return -1;
    };
    const int left = firstInkedColumn(draw("Hi", def, Device::TextAlign::LEFT));
    const int centre = firstInkedColumn(draw("Hi", def, Device::TextAlign::CENTER));
    const int right = firstInkedColumn(draw("Hi", def, Device::TextAlign::RIGHT));
    // The bounds are loose because glyphs have side bearings. Two narrow letters in 300 pixels
    // start near 0, somewhat left of 150, or close to the right edge.
    EXPECT_LT(left, 10);
    EXPECT_GT(centre, 100);
    EXPECT_LT(centre, 200);
    EXPECT_GT(right, 250);
}

TEST(DeviceText, FailuresLeaveTheOutputsAlone) {
    FontDefinition tooWide = definition();
    // A width of 40000 is refused, which gives a second way to fail beside the null text.
    tooWide._dimensions = Size(40000, 0);
    for (const auto& [text, def] : {std::pair<const char*, FontDefinition>{nullptr, definition()},
                                    std::pair<const char*, FontDefinition>{"wide", tooWide}}) {
        Bitmap bitmap;
        // Set to values that neither the defaults nor a successful call would plausibly leave, so
        // any write to the outputs shows up.
        bitmap.width = 7;
        bitmap.height = 9;
        bitmap.data = Device::getTextureDataForText(text, def, Device::TextAlign::CENTER, bitmap.width, bitmap.height,
                                                    bitmap.premultiplied);
        EXPECT_TRUE(bitmap.data.isNull());
        EXPECT_EQ(bitmap.width, 7);
        EXPECT_EQ(bitmap.height, 9);
        EXPECT_FALSE(bitmap.premultiplied);
    }
}

TEST(DeviceText, UnknownFontsFallBackToSans) {
    const Bitmap missing = draw("Fallback text", definition("fonts/No Such Face.ttf"));
    const Bitmap sans = draw("Fallback text", definition("sans"));
    EXPECT_EQ(missing.width, sans.width);
    EXPECT_EQ(missing.height, sans.height);
    // Equal sizes could hide different glyphs, so the bytes are compared too.
    EXPECT_EQ(std::vector<unsigned char>(missing.data.getBytes(), missing.data.getBytes() + missing.data.getSize()),
              std::vector<unsigned char>(sans.data.getBytes(), sans.data.getBytes() + sans.data.getSize()));
    // A path and an extension around an installed family name the family itself.
    const Bitmap path = draw("Fallback text", definition("fonts/DejaVu Serif.ttf"));
    const Bitmap serif = draw("Fallback text", definition("DejaVu Serif"));
    EXPECT_EQ(path.width, serif.width);
    // Without this difference, a path that fell back to sans could pass unnoticed.
    EXPECT_NE(serif.width, sans.width);
}

TEST(DeviceText, PixelsAreRgbaPremultipliedWithTheOutlineUnderTheFill) {
    FontDefinition def = definition("DejaVu Sans", 40);
    def._fontFillColor = Color3B(255, 0, 0);
    const Bitmap red = draw("MW", def);
    for (int y = 0; y < red.height; ++y) {
        for (int x = 0; x < red.width; ++x) {
            const unsigned char* p = red.at(x, y);
            // Premultiplied colour never exceeds its alpha: half-covered red is about (128, 0, 0,
            // 128), whereas unmultiplied red (255, 0, 0, 128) would fail here.
            ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]) << x << "," << y;
        }
    }
    // Solid red must have its 255 in the first byte, which tells RGBA from BGRA.
    EXPECT_GT(red.count(255, 0, 0, 255), 0);

    def._stroke = {true, Color3B(0, 0, 255), 2.0f};
    const Bitmap outlined = draw("MW", def);
    const int blue = outlined.count(0, 0, 255, 255);
    EXPECT_GT(blue, 0);
    EXPECT_GT(outlined.count(255, 0, 0, 255), 0);
    // The outline rings the fill: left of the first fully red pixel of each row lies blue.
    int rows = 0;
    for (int y = 0; y < outlined.height; ++y) {
        for (int x = 0; x < outlined.width; ++x) {
            const unsigned char* p = outlined.at(x, y);
            if (p[0] == 255 && p[3] == 255) {
                bool blueBefore = false;
                // Looks back three pixels, enough for the outline of 2 and a blended edge pixel.
                // At x = 0 the range is empty, so fill touching the bitmap's left edge fails.
                for (int left = std::max(0, x - 3); left < x; ++left) {
                    blueBefore = blueBefore || outlined.at(left, y)[2] > 0;
                }
                EXPECT_TRUE(blueBefore) << x << "," << y;
                ++rows;
                // Only the first red pixel of a row is checked, since later ones have fill to
                // their left.
                break;
            }
        }
    }
    // Makes sure the loop really examined rows; with no red pixels it would otherwise pass without
    // checking anything.
    EXPECT_GT(rows, 10);
}

// The PNG's width and height from its header.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the length and type of the header chunk, 8 more
    // bytes, so width is at 16 and height at 20. Bytes that could not be read stay zero.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    // PNG numbers are big-endian: 00 00 01 2C reads as 256 + 44 = 300.
    auto word = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    return {word(16), word(20)};
}

TEST(DeviceText, SizesAgreeWithPangoView) {
    // The process id keeps test runs going on at the same time from overwriting each other's
    // picture.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("device-text-" + std::to_string(getpid()) + ".png");
    for (const char* text : {"Hello", "Lumora for Linux", "g y j", "Two\nlines here", "1234567890"}) {
        // The margin is set to zero so the picture is only the text, and the font size is taken in
        // pixels rather than points, as the drawing call does.
        const support::ProcessResult result =
            support::runProcess({"pango-view", "--margin=0", "--pixels", "--font=DejaVu Sans 20",
                                 std::string("--text=") + text, "-q", "-o", out.string()});
        // Stops here on failure, because the file could still hold the picture of the previous
        // text.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto [width, height] = pngSize(out);
        const Bitmap bitmap = draw(text, definition());
        // One pixel of tolerance allows for the two sides rounding fractional sizes differently.
        EXPECT_NEAR(bitmap.width, width, 1) << text;
        EXPECT_NEAR(bitmap.height, height, 1) << text;
    }
    std::filesystem::remove(out);
}

}  // namespace
}  // namespace lumo2d
