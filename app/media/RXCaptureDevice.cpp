/*
 * Asks the platform for its video devices on each call and keeps nothing in between. The back and
 * front lookups share one search that differs in the position asked for, and the count applies the
 * same media type test.
 */
#include "app/media/RXCaptureDevice.h"

namespace RXExtension {

namespace {

std::shared_ptr<plat::media::CaptureDevice> rxVideoCameraAt(plat::media::CaptureDevicePosition position) {
    for (const auto& device : plat::media::CaptureDevice::devicesWithMediaType(plat::media::AVMediaTypeVideo)) {
        if (device->hasMediaType(plat::media::AVMediaTypeVideo) && device->position() == position) {
            return device;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<plat::media::CaptureDevice> backPositionVideoCamera() {
    return rxVideoCameraAt(plat::media::CaptureDevicePosition::Back);
}

std::shared_ptr<plat::media::CaptureDevice> frontPositionVideoCamera() {
    return rxVideoCameraAt(plat::media::CaptureDevicePosition::Front);
}

// Position plays no part, so this can exceed the back and front cameras together.
unsigned long videoCameraCount() {
    unsigned long count = 0;
    for (const auto& device : plat::media::CaptureDevice::devicesWithMediaType(plat::media::AVMediaTypeVideo)) {
        count += device->hasMediaType(plat::media::AVMediaTypeVideo) ? 1 : 0;
    }
    return count;
}

}  // namespace RXExtension
