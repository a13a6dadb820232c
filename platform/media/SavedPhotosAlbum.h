#pragma once
// Saving a picture to the camera roll: a new JPEG in the photo library's root. The completion
// runs on the main queue, with the error when the picture could not be written.

#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <optional>

namespace plat::media {

void writeImageToSavedPhotosAlbum(const Image& image,
                                  std::function<void(const std::optional<Error>& error)> completion);

}  // namespace plat::media
