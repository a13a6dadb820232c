/*
 * Sets up the shared keys that give widgets their look in each state. The normal key is copied
 * first and the copies are then recoloured and rescaled, so copying later would undo those
 * changes.
 */
#include "game3d/ui/WidgetStateKeys.h"

#include <algorithm>

namespace Hollo3D {

namespace {

void setKeyColor(CAnimKey2D& key, float r, float g, float b, float a) {
    key.r = r;
    key.g = g;
    key.b = b;
    key.a = a;
}

void setKeyScale(CAnimKey2D& key, float scale) {
    key.scaleX = scale;
    key.scaleY = scale;
}

}  // namespace

void InitWidgetStateKeys(bool tint, float pressScale) {
    g_keyOver = g_keyNormal;
    g_keyDown = g_keyNormal;
    g_keyRelease = g_keyNormal;
    if (tint) {
        setKeyColor(g_keyOver, 1.0f, 1.0f, 0.6f, 1.0f);
        setKeyColor(g_keyDown, 0.5f, 0.5f, 0.5f, 1.0f);
        setKeyColor(g_keyRelease, 0.5f, 0.5f, 0.5f, 1.0f);
    }
    setKeyColor(g_keyDisabled, 0.45f, 0.45f, 0.45f, 0.45f);
    const float s = std::max(pressScale, 0.5f);
    setKeyScale(g_keyDown, s);
    setKeyScale(g_keyRelease, s);
    // Halfway between full size and the pressed scale: 0.8 gives 0.9, and the floor of 0.5 gives
    // 0.75.
    setKeyScale(g_keyOver, 0.5f * s + 0.5f);
    g_colorCheck[0] = 0.66f;
    g_colorCheck[1] = 0.36f;
    g_colorCheck[2] = 0.66f;
    g_colorCheck[3] = 0.5f;
}

}  // namespace Hollo3D
