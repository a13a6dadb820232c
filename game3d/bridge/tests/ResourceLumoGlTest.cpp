// The resource manager on the 2D engine: its directories and clock, images decoded into 8-bit RGB
// or RGBA that it keeps until freed, and drawn texts cut to the buffer they are drawn into.

#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/STextRequest.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/tests/EngineRig.h"
#include "platform/foundation/Paths.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using Bytes = std::vector<uint8_t>;

// Each test gets its own rig, and with it a fresh manager, so pixels kept by one test are not seen
// by the next.
class ResourceLumoGl : public ::testing::Test {
protected:
    // The cast is unchecked. It holds because InitAppSize puts a ResourceLumo in the shared slot
    // whenever the slot is empty.
    ResourceLumo& resource() const { return *static_cast<ResourceLumo*>(CAppEngine::m_pResource); }

    // Runs ImageMagick's convert and returns what it wrote to standard output, which is why the
    // callers' last argument ends in ":-". A failed run is reported with its error text but does
    // not stop the test, since a fatal assertion needs a function that returns nothing.
    static Bytes convert(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"convert"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const support::ProcessResult made = support::runProcess(argv);
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return Bytes(made.out.begin(), made.out.end());
    }

    // Width and height differ, so swapping them would fail the window checks.
    testing::EngineRig rig{80, 60};
};

TEST_F(ResourceLumoGl, DirectoriesClockAndWindowComeFromThe2DEngine) {
    const std::string documents = plat::paths::documents().string();
    // If the path itself ended in a slash, the comparison below could not tell whether the slash
    // had been removed.
    ASSERT_NE(documents.back(), '/');
    // The expected side is a std::string, so this compares text; for two C strings EXPECT_EQ would
    // compare pointers, hence EXPECT_STREQ below.
    EXPECT_EQ(resource().GetDocumentDir(), documents) << "the writable path loses its trailing slash";
    EXPECT_EQ(resource().GetCacheDir(), documents);
    EXPECT_STREQ(resource().GetResourceDir(), ".");
    EXPECT_STREQ(resource().GetWorkingDir(), ".");
    EXPECT_EQ(CDirectory::GetCurrent(), ".");
    EXPECT_EQ(CAppEngine::m_nWinWidth, 80);
    EXPECT_EQ(CAppEngine::m_nWinHeight, 60);

    // Only the difference is checked, because the clock's starting value is not known here.
    const double before = resource().GetTime();
    rig.view().clock().advance(1.5);
    EXPECT_DOUBLE_EQ(resource().GetTime() - before, 1.5);
    EXPECT_DOUBLE_EQ(resource().GetSystemTime(), resource().GetTime());
}

TEST_F(ResourceLumoGl, DecodedImagesAreRgbOrRgbaAndKeptUntilFreed) {
    // The channel count serves three checks: the format value, the bits per pixel (8 times it) and
    // how many bytes of the first pixel are compared.
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        int channels;
        Bytes first;  // the first pixel
    };
    // Each image is one flat colour, so its first pixel stands for all of them. Grey of 40% is 0.4
    // * 255 = 102, expected in all three colour channels, and an alpha of 1 becomes 255. The
    // PNG24, PNG32 and color-type settings fix the stored kind, which convert might otherwise
    // choose itself.
    const std::vector<Row> rows = {
        {"opaque PNG", {"-size", "5x3", "xc:rgb(10,20,30)", "PNG24:-"}, 3, {10, 20, 30}},
        {"PNG with alpha", {"-size", "5x3", "xc:rgba(10,20,30,1)", "PNG32:-"}, 4, {10, 20, 30, 255}},
        {"grey JPEG", {"-size", "5x3", "xc:gray(40%)", "-colorspace", "Gray", "JPG:-"}, 3, {102, 102, 102}},
        {"grey PNG with alpha",
         {"-size", "5x3", "xc:gray(40%)", "-alpha", "on", "-define", "png:color-type=4", "PNG:-"},
         4,
         {102, 102, 102, 255}},
    };
    // The failing decode runs before any good one, so a null GetImageData shows that the failure
    // itself left no pixels behind.
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    TextureDescription failed;
    EXPECT_FALSE(resource().DecodeImage(garbage.data(), int(garbage.size()), &failed));
    EXPECT_EQ(failed.m_pPixels, nullptr);
    EXPECT_EQ(failed.m_nWidth, 0);
    EXPECT_EQ(resource().GetImageData(), nullptr);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes file = convert(row.arguments);
        TextureDescription description;
        // A second decode without FreeImageData lets go of the first pixels (the leak check sees it).
        ASSERT_TRUE(resource().DecodeImage(file.data(), int(file.size()), &description));
        ASSERT_TRUE(resource().DecodeImage(file.data(), int(file.size()), &description));
        EXPECT_EQ(description.m_nFormat, uint32_t(row.channels));
        EXPECT_EQ(description.m_nBitsPerPixel, 8 * row.channels);
        EXPECT_EQ(description.m_nBitsPerChannel, 8);
        EXPECT_EQ(description.m_nWidth, 5);
        EXPECT_EQ(description.m_nHeight, 3);
        // The description only borrows the manager's block, so its pointer goes stale at the next
        // decode or FreeImageData.
        EXPECT_FALSE(description.m_bOwnsPixels);
        EXPECT_EQ(description.m_pPixels, resource().GetImageData());
        EXPECT_EQ(Bytes(description.m_pPixels, description.m_pPixels + row.channels), row.first);
    }
    // The last pixels stay with the manager, which frees them when it goes (the leak check sees it).
}

// A drawing of 4-byte pixels whose bytes name their column and row.
Bytes drawing(int width, int height) {
    // Columns and rows are stored in single bytes, so both sizes must stay within 256 for each
    // pixel to be recognisable; the largest drawing here is 100 x 40.
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.insert(pixels.end(), {uint8_t(x), uint8_t(y), 0, 255});
        }
    }
    return pixels;
}

TEST_F(ResourceLumoGl, DrawnTextIsCutToTheBufferByItsAlignment) {
    struct Row {
        const char* what;
        int width, height;
        uint32_t flags;
        int firstColumn, firstRow;  // of the drawing, at the buffer's (0, 0)
        int atX, atY;               // where the drawing's first pixel lands when it is smaller
    };
    // The buffer is 64 x 32. A centred 100 x 40 drawing loses (100 - 64) / 2 = 18 columns and (40
    // - 32) / 2 = 4 rows on each side; aligned right it starts at column 100 - 64 = 36. The 50 x
    // 20 drawing lands at (64 - 50) / 2 = 7 and (32 - 20) / 2 = 6.
    const Row rows[] = {
        {"centred", 100, 40, STextRequest::TEXT_CENTER, 18, 4, 0, 0},
        {"right", 100, 40, STextRequest::TEXT_RIGHT, 36, 4, 0, 0},
        {"left", 100, 40, 0, 0, 4, 0, 0},
        {"centred wins over right", 100, 40, STextRequest::TEXT_CENTER | STextRequest::TEXT_RIGHT, 18, 4, 0, 0},
        {"smaller, centred", 50, 20, STextRequest::TEXT_CENTER, 0, 0, 7, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TextureDescription buffer;
        buffer.Create(64, 32, 4);
        // Cleared first, because the margin check below expects zeros where nothing was copied.
        std::fill(buffer.m_pPixels, buffer.m_pPixels + 64 * 32 * 4, 0);
        const Bytes drawn = drawing(row.width, row.height);
        ResourceLumo::CopyRenderedText(drawn.data(), row.width, row.height, row.flags, &buffer);
        auto at = [&buffer](int x, int y) {
            return Bytes(buffer.m_pPixels + (y * 64 + x) * 4, buffer.m_pPixels + (y * 64 + x) * 4 + 4);
        };
        // The last copied pixel is checked too, to catch a wrong clip. For the centred large
        // drawing it is (63, 31) and holds column 18 + 63 = 81; for the small one it is (56, 25)
        // and holds column 49, row 19.
        const int lastX = std::min(63, row.atX + row.width - 1);
        const int lastY = std::min(31, row.atY + row.height - 1);
        EXPECT_EQ(at(row.atX, row.atY), (Bytes{uint8_t(row.firstColumn), uint8_t(row.firstRow), 0, 255}));
        EXPECT_EQ(at(lastX, lastY),
                  (Bytes{uint8_t(row.firstColumn + lastX - row.atX), uint8_t(row.firstRow + lastY - row.atY), 0, 255}));
        if (row.atX > 0) {
            EXPECT_EQ(at(row.atX - 1, row.atY), (Bytes{0, 0, 0, 0})) << "left of the drawing";
        }
    }
}

TEST_F(ResourceLumoGl, TextsThatCannotBeDrawnLeaveTheBufferClear) {
    STextRequest request;
    TextureDescription buffer;
    buffer.Create(32, 16, 4);
    std::fill(buffer.m_pPixels, buffer.m_pPixels + 32 * 16 * 4, 0);
    // Each refused call spoils one thing only: a size of zero, a size far too large, then a null
    // text at a usable size. All share one buffer, so a single check afterwards covers the three.
    request.m_fFontSize = 0.0f;
    EXPECT_EQ(resource().RenderText("Hi", &buffer, &request), 0);
    request.m_fFontSize = 1e30f;
    EXPECT_EQ(resource().RenderText("Hi", &buffer, &request), 0);
    request.m_fFontSize = 16.0f;
    EXPECT_EQ(resource().RenderText(nullptr, &buffer, &request), 0);
    EXPECT_TRUE(std::all_of(buffer.m_pPixels, buffer.m_pPixels + 32 * 16 * 4, [](uint8_t b) { return b == 0; }));

    // The same buffer and request now succeed, which shows that the clear buffer above came from
    // the refusals and not from a setup that never draws.
    EXPECT_EQ(resource().RenderText("Hi", &buffer, &request), 0);
    EXPECT_TRUE(std::any_of(buffer.m_pPixels, buffer.m_pPixels + 32 * 16 * 4, [](uint8_t b) { return b != 0; }))
        << "a drawable text shows";
}

}  // namespace
}  // namespace Hollo3D
