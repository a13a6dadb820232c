#pragma once
// The images of the loading bar and slider tests, written as PNG into a private home: a 200x20 bar,
// a 200x20 track and progress, and a 20x20 thumb in three colours, each image one solid colour.
// Loaders take them by full path.

#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace lumo2d::ui::testing {

using Rgb = std::array<uint8_t, 3>;

inline constexpr Rgb kBarColour = {220, 60, 40};
inline constexpr Rgb kTrackColour = {90, 90, 90};
inline constexpr Rgb kProgressColour = {40, 200, 80};
inline constexpr Rgb kBallNormalColour = {230, 230, 40};
inline constexpr Rgb kBallPressedColour = {40, 80, 230};
inline constexpr Rgb kBallDisabledColour = {200, 40, 200};

class BarImages {
    TestHome m_home;  // first: the paths below are made from it

public:
    BarImages() {
        write(bar, 200, 20, kBarColour);
        write(track, 200, 20, kTrackColour);
        write(progress, 200, 20, kProgressColour);
        write(ballNormal, 20, 20, kBallNormalColour);
        write(ballPressed, 20, 20, kBallPressedColour);
        write(ballDisabled, 20, 20, kBallDisabledColour);
    }

    const std::string bar = path("bar.png");
    const std::string track = path("track.png");
    const std::string progress = path("progress.png");
    const std::string ballNormal = path("ball-normal.png");
    const std::string ballPressed = path("ball-pressed.png");
    const std::string ballDisabled = path("ball-disabled.png");

private:
    std::string path(const std::string& name) const { return (m_home.path() / "images" / name).string(); }

    static void write(const std::string& file, int width, int height, Rgb colour) {
        plat::Image image(width, height);
        uint32_t* pixels = image.mutablePixels();
        for (int i = 0; i < width * height; ++i) {
            pixels[i] = plat::premultipliedPixel(colour[0], colour[1], colour[2], 0xFF);
        }
        const auto png = plat::encodePNG(image);
        ASSERT_TRUE(png.has_value());
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
};

}  // namespace lumo2d::ui::testing
