#pragma once
// Device services: the screen's dots per inch, the accelerometer switch and interval, and texts
// drawn in system fonts into RGBA bitmaps.

#include "engine/base/Data.h"

#include <cstdint>

namespace lumo2d {

struct FontDefinition;

class Device {
public:
    // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble horizontal (1 left, 2 right,
    // 3 centre).
    enum class TextAlign : uint8_t {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // Worked out from the idiom and the screen scale on the first call, then kept.
    static int getDPI();
    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);

    // RGBA pixels of the drawn text, rows top first, premultiplied; empty on failure, and then the
    // outputs are not touched. A bitmap dimension above 32767 is a failure.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

    // Forgets the kept DPI.
    static void resetForTesting();
};

}  // namespace lumo2d
