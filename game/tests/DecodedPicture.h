#pragma once
// A JPEG picture as a receiver gets it, decoded by djpeg, with readers for its pixels.

#include "platform/foundation/Data.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace gametest {

struct Box {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.left << "," << box.top << ")-(" << box.right << "," << box.bottom << ")";
}

// A picture decoded by djpeg: RGB rows, top first.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::string rgb;
    std::array<int, 3> at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]), static_cast<uint8_t>(rgb[i + 2])};
    }
    // The box around the near-white pixels of the region (text), empty when there are none.
    Box brightBox(int x0, int x1, int y0, int y1) const {
        Box box{x1, y1, -1, -1};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto c = at(x, y);
                if (c[0] > 150 && c[1] > 150 && c[2] > 150) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                           std::max(box.bottom, y)};
                }
            }
        }
        return box;
    }
};

inline DecodedPicture Decode(const plat::Data& jpeg) {
    const auto decoded = support::runProcess({"djpeg", "-pnm"}, support::textOf(jpeg));
    DecodedPicture picture;
    int maxValue = 0;
    int consumed = 0;
    if (decoded.exitCode != 0 ||
        std::sscanf(decoded.out.c_str(), "P6 %d %d %d%n", &picture.width, &picture.height, &maxValue, &consumed) != 3) {
        return {};
    }
    picture.rgb = decoded.out.substr(static_cast<size_t>(consumed) + 1);
    return picture;
}

}  // namespace gametest
