#pragma once
// The images of the loading bar and slider tests, written as PNG into a private home: a 200x20 bar,
// a 200x20 track and progress, and a 20x20 thumb in three colours, each image one solid colour.
// Loaders take them by full path.

#include "engine/ui/tests/WidgetPng.h"

#include <string>

namespace lumo2d::ui::testing {

inline constexpr Rgb kBarColour = {220, 60, 40};
inline constexpr Rgb kTrackColour = {90, 90, 90};
inline constexpr Rgb kProgressColour = {40, 200, 80};
inline constexpr Rgb kBallNormalColour = {230, 230, 40};
inline constexpr Rgb kBallPressedColour = {40, 80, 230};
inline constexpr Rgb kBallDisabledColour = {200, 40, 200};

class BarImages : public WidgetImageFolder {
public:
    BarImages() {
        writeWidgetPng(bar, 200, 20, kBarColour);
        writeWidgetPng(track, 200, 20, kTrackColour);
        writeWidgetPng(progress, 200, 20, kProgressColour);
        writeWidgetPng(ballNormal, 20, 20, kBallNormalColour);
        writeWidgetPng(ballPressed, 20, 20, kBallPressedColour);
        writeWidgetPng(ballDisabled, 20, 20, kBallDisabledColour);
    }

    const std::string bar = path("bar.png");
    const std::string track = path("track.png");
    const std::string progress = path("progress.png");
    const std::string ballNormal = path("ball-normal.png");
    const std::string ballPressed = path("ball-pressed.png");
    const std::string ballDisabled = path("ball-disabled.png");
};

}  // namespace lumo2d::ui::testing
