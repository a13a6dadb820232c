#pragma once
// The display keys: the scale and colour a widget's image takes in each state, the key a released
// button's image starts back from, and the tint of checked check boxes. Process-wide, main thread
// only; every key is the identity key until InitWidgetStateKeys.

#include "game3d/core/CAnimKey2D.h"

namespace Hollo3D {

inline CAnimKey2D g_keyNormal;
inline CAnimKey2D g_keyOver;
inline CAnimKey2D g_keyDown;
inline CAnimKey2D g_keyDisabled;
inline CAnimKey2D g_keyRelease;
inline float g_colorCheck[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Over, down and release start as the normal key; with tint they are coloured. Down and release
// are scaled by pressScale (at least 0.5), over half as much.
void InitWidgetStateKeys(bool tint, float pressScale);

}  // namespace Hollo3D
