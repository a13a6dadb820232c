#pragma once
// The images of the button, check box and image view tests, written as PNG into a private home:
// the button's 100x50 normal, pressed and disabled images, a 50x50 square, a 30x30 tile with a
// 3-pixel border for nine-slice, and the check box's five 30x30 images, whose two crosses are a
// 10x10 mark in the middle of a clear image. Each is in a colour of its own. Loaders take them by
// full path; frames() puts the square and the tile into the sprite-frame cache by name.

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/renderer/TextureCache.h"
#include "engine/ui/tests/WidgetPng.h"

#include <string>

namespace lumo2d::ui::testing {

inline constexpr Rgb kNormalColour = {220, 60, 40};
inline constexpr Rgb kPressedColour = {40, 80, 230};
inline constexpr Rgb kDisabledColour = {120, 120, 120};
inline constexpr Rgb kSquareColour = {40, 200, 80};
inline constexpr Rgb kTileColour = {60, 120, 220};
inline constexpr Rgb kTileBorderColour = {250, 250, 250};
inline constexpr Rgb kBoxColour = {230, 230, 40};
inline constexpr Rgb kBoxSelectedColour = {230, 140, 30};
inline constexpr Rgb kBoxDisabledColour = {90, 90, 90};
inline constexpr Rgb kCrossColour = {200, 40, 200};
inline constexpr Rgb kCrossDisabledColour = {40, 40, 40};

class ImageWidgetImages : public WidgetImageFolder {
public:
    ImageWidgetImages() {
        writeWidgetPng(normal, 100, 50, kNormalColour);
        writeWidgetPng(pressed, 100, 50, kPressedColour);
        writeWidgetPng(disabled, 100, 50, kDisabledColour);
        writeWidgetPng(square, 50, 50, kSquareColour);
        writeWidgetPng(tile, 30, 30, kTileColour, kTileBorderColour, 3);
        writeWidgetPng(box, 30, 30, kBoxColour);
        writeWidgetPng(boxSelected, 30, 30, kBoxSelectedColour);
        writeWidgetPng(boxDisabled, 30, 30, kBoxDisabledColour);
        writeWidgetPng(cross, 30, 30, kCrossColour, {}, 10, 0);
        writeWidgetPng(crossDisabled, 30, 30, kCrossDisabledColour, {}, 10, 0);
    }

    const std::string normal = path("normal.png");
    const std::string pressed = path("pressed.png");
    const std::string disabled = path("disabled.png");
    const std::string square = path("square.png");
    const std::string tile = path("tile.png");
    const std::string box = path("box.png");
    const std::string boxSelected = path("box-selected.png");
    const std::string boxDisabled = path("box-disabled.png");
    const std::string cross = path("cross.png");
    const std::string crossDisabled = path("cross-disabled.png");

    // The whole square as the frame "square-frame" and the whole tile as "tile-frame".
    void addFrames() const {
        addFrame("square-frame", square, 50);
        addFrame("tile-frame", tile, 30);
    }

private:
    static void addFrame(const std::string& name, const std::string& file, int side) {
        const std::string size = "{" + std::to_string(side) + "," + std::to_string(side) + "}";
        const ValueMap entry{
            {"frame", Value("{{0,0}," + size + "}")}, {"offset", Value("{0,0}")}, {"sourceSize", Value(size)}};
        const ValueMap dictionary{{"frames", Value(ValueMap{{name, Value(entry)}})},
                                  {"metadata", Value(ValueMap{{"format", Value(1)}})}};
        SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
            dictionary, Director::getInstance()->getTextureCache()->addImage(file));
    }
};

}  // namespace lumo2d::ui::testing
