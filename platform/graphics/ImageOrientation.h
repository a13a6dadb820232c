#pragma once
// How an image's stored pixels are to be turned for display, with the handset platform's values
// (0 = upright). JPEG files carry the same fact as an EXIF orientation of 1 to 8.

namespace plat {

enum class ImageOrientation {
    Up = 0,
    Down = 1,           // turned 180 degrees
    Left = 2,           // turned 90 degrees counter-clockwise
    Right = 3,          // turned 90 degrees clockwise
    UpMirrored = 4,     // flipped horizontally
    DownMirrored = 5,   // flipped vertically
    LeftMirrored = 6,   // flipped horizontally, then turned 90 degrees counter-clockwise
    RightMirrored = 7,  // flipped horizontally, then turned 90 degrees clockwise
};

// EXIF orientation 1..8 to ours; anything else counts as upright.
ImageOrientation orientationFromExif(int exifOrientation);
int exifOrientation(ImageOrientation orientation);

}  // namespace plat
