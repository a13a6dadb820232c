/*
 * Compares a rendered picture with a stored PNG and tells the test what is wrong through an
 * AssertionResult. LUMORA_TEST_DATA names the folder that holds the goldens, and without it
 * nothing is compared or written. The checks run from cheap to costly: the file, its decoding, the
 * size, then the pixels.
 */
#include "tests/support/graphics/Golden.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/PngCodec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace support {

::testing::AssertionResult matchesGolden(const plat::Image& picture, const std::string& name) {
    const char* data = std::getenv("LUMORA_TEST_DATA");
    if (data == nullptr) {
        return ::testing::AssertionFailure() << "LUMORA_TEST_DATA is not set";
    }
    const auto path = std::filesystem::path(data) / "golden" / (name + ".png");
    // Comes before the golden is opened, so that a first golden, or one of another size, can be
    // written. Values other than exactly "1" leave the comparison on.
    if (const char* update = std::getenv("LUMORA_UPDATE_GOLDENS"); update != nullptr && std::string(update) == "1") {
        auto png = plat::encodePNG(picture);
        if (!png) {
            return ::testing::AssertionFailure() << "cannot encode " << name;
        }
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return ::testing::AssertionFailure() << "no golden " << path;
    }
    const plat::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto golden = plat::decodePNG(bytes);
    if (!golden) {
        return ::testing::AssertionFailure() << "cannot decode " << path;
    }
    // The loops below use one set of coordinates for both pictures, so their sizes must agree
    // first.
    if (golden->width() != picture.width() || golden->height() != picture.height()) {
        return ::testing::AssertionFailure() << name << " is " << picture.width() << "x" << picture.height()
                                             << ", its golden " << golden->width() << "x" << golden->height();
    }
    int worst = 0;
    int worstX = 0;
    int worstY = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t p = picture.pixel(x, y);
            const uint32_t q = golden->pixel(x, y);
            // Each byte of the packed pixel is one channel, compared on its own: 0x80 against 0x82
            // is a step of 2, which fails below. The strict comparison keeps the first place with
            // the largest step, in row order.
            for (int shift = 0; shift < 32; shift += 8) {
                const int step = std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF));
                if (step > worst) {
                    worst = step;
                    worstX = x;
                    worstY = y;
                }
            }
        }
    }
    if (worst > 1) {
        return ::testing::AssertionFailure()
               << name << " differs from its golden by " << worst << " at (" << worstX << ", " << worstY << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace support
