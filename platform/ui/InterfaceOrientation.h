/*
 * Each orientation's value is the position of its bit in the masks, so maskFor() needs only a
 * shift.
 */
#pragma once
// Interface orientations and the masks controllers answer with.

namespace plat::ui {

enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    // The mask constants shift by these same numbers, so the two enums must change together.
    LandscapeLeft = 4,
    LandscapeRight = 3,
};

enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
    InterfaceOrientationMaskLandscapeRight = 1u << 3,
    InterfaceOrientationMaskLandscapeLeft = 1u << 4,
    InterfaceOrientationMaskLandscape = (1u << 3) | (1u << 4),
    InterfaceOrientationMaskAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
    InterfaceOrientationMaskAllButUpsideDown = (1u << 1) | (1u << 3) | (1u << 4),
};

// LandscapeLeft gives 1 << 4 = 16, a bit of Landscape (24); Unknown gives 1, which no mask
// contains.
inline unsigned maskFor(InterfaceOrientation orientation) {
    return 1u << static_cast<unsigned>(orientation);
}

inline bool isLandscape(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

}  // namespace plat::ui
