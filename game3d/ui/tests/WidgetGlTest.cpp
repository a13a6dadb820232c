// Widgets drawn by Mesa: the nine parts of a frame, a quarter pie, and a red button pressed, its
// colour darkened by the down key.

#include "game3d/ui/CWidgetButton.h"
#include "game3d/ui/CWidgetFrame.h"
#include "game3d/ui/CWidgetProgress.h"
#include "game3d/ui/tests/WindowGlRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

namespace Hollo3D {
namespace {

using testing::RecordingWindow;
using testing::StateKeys;
using Rgb = std::array<int, 3>;

// A test opens a window over the display, calls draw() and compares pixels read back. Widgets
// receive a painted texture as a raw pointer, so each test declares the texture before the window
// and it outlives the widgets using it.
class WidgetGl : public testing::WindowGlTest {
protected:
    // An RGBA texture of the size, each texel the colour the function gives.
    static std::unique_ptr<CTexture> Painted(int width, int height, const std::function<Rgb(int, int)>& colour) {
        TextureDescription image;
        image.Create(width, height, 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgb c = colour(x, y);
                // Rows are packed without padding, four bytes a texel: in a sheet 30 wide, texel
                // (10, 1) starts at byte (30 + 10) * 4 = 160.
                uint8_t* texel = image.m_pPixels + (y * width + x) * 4;
                texel[0] = static_cast<uint8_t>(c[0]);
                texel[1] = static_cast<uint8_t>(c[1]);
                texel[2] = static_cast<uint8_t>(c[2]);
                texel[3] = 255;
            }
        }
        auto texture = std::make_unique<CTexture>();
        texture->CreateFromDescription(image, false, true);
        return texture;
    }

    void expectPixel(int x, int y, const Rgb& expected) {
        const Rgb got = pixel(x, y);
        for (int i = 0; i < 3; ++i) {
            // One step of slack per channel absorbs rounding, such as half of 255 landing on 127
            // or 128.
            EXPECT_LE(std::abs(got[i] - expected[i]), 1)
                << "at (" << x << ", " << y << "): " << got[0] << ", " << got[1] << ", " << got[2];
        }
    }

    void draw() {
        // Clearing first keeps an earlier draw from showing through; the pie test draws twice and
        // expects black where the first quarter was.
        clear();
        CWinUI::DrawWindows(false);
    }
};

// The colour of cell n of a 3 x 3 sheet.
Rgb SheetCell(int n) {
    // Red rises and green falls by 28 a cell, far beyond the tolerance of 1, so no two cells can
    // be confused. Cell 4 is (112, 143, 0). With n from 0 to 8 each channel stays within a byte.
    return {n * 28, 255 - n * 28, (n % 2) * 255};
}

TEST_F(WidgetGl, AFrameShowsItsNineCellsWithCornersKeptAndTheRestStretched) {
    // 30 x 30, cells of 10 x 10, drawn over the whole 64 x 64 display.
    std::unique_ptr<CTexture> sheet = Painted(30, 30, [](int x, int y) { return SheetCell(y / 10 * 3 + x / 10); });
    RecordingWindow window;
    CoverDisplay(window);
    auto* frame = new CWidgetFrame(&window);
    frame->m_nWidth = frame->m_nHeight = testing::kWindowGlSize;
    frame->SetTexture(sheet.get());
    frame->m_nColumns = frame->m_nRows = 3;
    window.m_children.push_back(frame);
    window.Open(false, false, false);
    draw();
    // With corners kept at 10 pixels the bands are 0 to 9, 10 to 53 and 54 to 63, and each probe
    // falls inside one of them.
    const int at[3] = {5, 32, 58};  // a corner band, the stretched middle, the other corner band
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            expectPixel(at[column], at[row], SheetCell(row * 3 + column));
        }
    }
}

TEST_F(WidgetGl, AQuarterPieFillsFromTwelveToThreeOClockOrMirroredToNine) {
    RecordingWindow window;
    CoverDisplay(window);
    auto* pie = static_cast<CWidgetProgress*>(window.AddWidget(MakeUID("pgs"), MakeUID("pie"), 64, 64, nullptr));
    pie->m_nDirection = CWidgetProgress::PIE_CLOCKWISE;
    window.SetWidgetProgress(MakeUID("pie"), 0.25f, 0.0f);
    window.Open(false, false, false);
    const Rgb fill{0, 77, 255};
    const Rgb black{0, 0, 0};
    draw();
    // The probes are the centres of the four quadrants, with y counted from the top, so (48, 16)
    // lies between twelve and three o'clock.
    expectPixel(48, 16, fill);
    expectPixel(16, 16, black);
    expectPixel(48, 48, black);
    expectPixel(16, 48, black);
    // The direction is read when drawing, so the same 0.25 moves to the top left without setting
    // the progress again.
    pie->m_nDirection = CWidgetProgress::PIE_COUNTER_CLOCKWISE;
    draw();
    expectPixel(16, 16, fill);
    expectPixel(48, 16, black);
}

TEST_F(WidgetGl, APressedRedButtonIsDarkenedByTheDownKey) {
    StateKeys keys(true, 1.0f);
    std::unique_ptr<CTexture> red = Painted(32, 32, [](int, int) { return Rgb{255, 0, 0}; });
    RecordingWindow window;
    CoverDisplay(window);
    CWidget* button = window.AddWidget(MakeUID("btn"), MakeUID("red"), 32, 32, red.get());
    // The button covers 16 to 47 on both axes: (32, 32) is inside it and (8, 8) on the bare
    // background.
    button->SetPos(16.0f, 16.0f);
    window.Open(false, false, false);
    window.Update(0.0);
    draw();
    expectPixel(32, 32, {255, 0, 0});
    expectPixel(8, 8, {0, 0, 0});

    button->OnTouchDown(32, 32);
    window.Update(0.2);
    draw();
    // Half of 255 is 127.5, which the tolerance accepts as 127 or 128.
    expectPixel(32, 32, {128, 0, 0});
    expectPixel(8, 8, {0, 0, 0});
}

}  // namespace
}  // namespace Hollo3D
