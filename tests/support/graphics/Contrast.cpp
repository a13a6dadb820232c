/*
 * Judges legibility from pixels alone. measureFrame() takes the commonest colour in a frame as its
 * background and rates the other pixels against it with the WCAG contrast ratio. unreadable() then
 * turns the findings into a report with one line per failure, empty when there are none, so a test
 * can compare it with an empty string.
 */
#include "tests/support/graphics/Contrast.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

namespace support {

namespace {

// Drawn pixels: at least this many must differ from the background, and the ratio is read at the
// last of them (so that a stray pixel neither passes nor fails an element).
constexpr size_t kDrawnPixels = 3;
// Colours closer to the background than this ratio count as part of it, so faint shading is not
// taken for drawing.
constexpr double kDifferent = 1.1;

// Undoes the sRGB curve for one channel of 0 to 255, as luminance has to be summed in linear
// light.
double channelLuminance(uint32_t value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t rgb) {
    return 0.2126 * channelLuminance((rgb >> 16) & 0xFF) + 0.7152 * channelLuminance((rgb >> 8) & 0xFF) +
           0.0722 * channelLuminance(rgb & 0xFF);
}

}  // namespace

plat::Rect intersection(const plat::Rect& a, const plat::Rect& b) {
    const double x0 = std::max(a.x(), b.x());
    const double y0 = std::max(a.y(), b.y());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    // Rectangles that only touch along an edge share no area and give the default rectangle.
    return x1 > x0 && y1 > y0 ? plat::Rect(x0, y0, x1 - x0, y1 - y0) : plat::Rect();
}

// The frame's pixels as shown on black: premultiplied colours are the colours over black.
ContrastFinding measureFrame(const std::string& what, const plat::Rect& frame, const plat::Image& picture) {
    ContrastFinding finding{what, frame};
    const double scale = picture.scale() > 0 ? picture.scale() : 1;
    // Edges are rounded outwards so that partly covered pixels count: 10.3 to 20.6 points at scale
    // 2 becomes pixels 20 up to 42. Clamping then keeps the reads inside the picture.
    const int x0 = std::max(0, int(std::floor(frame.x() * scale)));
    const int y0 = std::max(0, int(std::floor(frame.y() * scale)));
    const int x1 = std::min(picture.width(), int(std::ceil(frame.maxX() * scale)));
    const int y1 = std::min(picture.height(), int(std::ceil(frame.maxY() * scale)));
    std::map<uint32_t, size_t> counts;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++counts[picture.pixel(x, y) & 0xFFFFFF];
        }
    }
    if (counts.empty()) {
        return finding;
    }
    // On a tie the lowest colour value wins, because the map is sorted and max_element keeps the
    // first of equals.
    const uint32_t background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                    return a.second < b.second;
                                })->first;
    finding.background = background;
    std::vector<double> ratios;
    for (const auto& [colour, count] : counts) {
        const double ratio = contrastRatio(colour, background);
        if (ratio >= kDifferent) {
            // The ratio is added once per pixel, not once per colour, so the rank below counts
            // pixels.
            ratios.insert(ratios.end(), count, ratio);
        }
    }
    if (ratios.size() < kDrawnPixels) {
        return finding;
    }
    // Puts the third highest ratio at index 2 without a full sort: 9, 5, 4, 2 reads as 4.
    std::nth_element(ratios.begin(), ratios.begin() + (kDrawnPixels - 1), ratios.end(), std::greater<>());
    finding.drawn = true;
    finding.ratio = ratios[kDrawnPixels - 1];
    return finding;
}

double contrastRatio(uint32_t rgb1, uint32_t rgb2) {
    const double a = luminance(rgb1);
    const double b = luminance(rgb2);
    // The order of the colours does not matter. Black and white give 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::string unreadable(const std::vector<ContrastFinding>& findings, double minimumRatio) {
    std::ostringstream out;
    for (const auto& finding : findings) {
        // Being disabled excuses low contrast only; an element that was not drawn is reported
        // either way.
        if (!finding.drawn || (finding.enabled && finding.ratio < minimumRatio)) {
            out << finding.what << " at (" << finding.frame.x() << ", " << finding.frame.y() << ", "
                << finding.frame.width() << " x " << finding.frame.height()
                << "): " << (finding.drawn ? "contrast " + std::to_string(finding.ratio) : std::string("not drawn"))
                << "\n";
        }
    }
    return out.str();
}

}  // namespace support
