/*
 * Copies records by value; the sprite override runs the base copy first and leaves its skin data
 * untouched when the source is another kind.
 */
#include "engine/studio/armature/DisplayData.h"

namespace lumostudio {

void DisplayData::copy(const DisplayData& displayData) {
    displayName = displayData.displayName;
    displayType = displayData.displayType;
}

void SpriteDisplayData::copy(const DisplayData& displayData) {
    DisplayData::copy(displayData);
    if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(&displayData)) {
        skinData.copy(sprite->skinData);
    }
}

}  // namespace lumostudio
