#pragma once
// A captured frame as an image.

#include "platform/graphics/Image.h"
#include "platform/media/SampleBuffer.h"

namespace RXExtension {

// The frame's BGRA rows copied once into an image (the same layout as the image's own pixels).
plat::Image imageFromSampleBuffer(const plat::media::SampleBuffer& sampleBuffer);

}  // namespace RXExtension
