#pragma once
// Finding the cameras of the handset.

#include "platform/media/CaptureDevice.h"

#include <memory>

namespace RXExtension {

// The first video camera at the back (or the front); null when there is none.
std::shared_ptr<plat::media::CaptureDevice> backPositionVideoCamera();
std::shared_ptr<plat::media::CaptureDevice> frontPositionVideoCamera();
unsigned long videoCameraCount();

}  // namespace RXExtension
