/*
 * Maps EXIF orientations to ours and back through one table, so the two directions cannot
 * disagree: 6 gives Right, and Right gives 6. Going back is a search of the table, with 1
 * (upright) for a value not in it.
 */
#include "platform/graphics/ImageOrientation.h"

namespace plat {

namespace {

// Indexed by EXIF orientation - 1.
constexpr ImageOrientation kFromExif[] = {
    ImageOrientation::Up,
    ImageOrientation::UpMirrored,
    ImageOrientation::Down,
    ImageOrientation::DownMirrored,
    ImageOrientation::LeftMirrored,
    ImageOrientation::Right,
    ImageOrientation::RightMirrored,
    ImageOrientation::Left,
};

}  // namespace

ImageOrientation orientationFromExif(int exifOrientation) {
    if (exifOrientation < 1 || exifOrientation > 8) {
        return ImageOrientation::Up;
    }
    return kFromExif[exifOrientation - 1];
}

int exifOrientation(ImageOrientation orientation) {
    for (int i = 0; i < 8; ++i) {
        if (kFromExif[i] == orientation) {
            return i + 1;
        }
    }
    return 1;
}

}  // namespace plat
