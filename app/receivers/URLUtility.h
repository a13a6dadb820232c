#pragma once
// Upload addresses a receiver could name for the app's records. No receiver names any.

#include "platform/foundation/URL.h"

#include <optional>

class ZKPrototypeDevice;

namespace URLUtility {

std::optional<plat::URL> appInfoUploadURL(const ZKPrototypeDevice& device);
std::optional<plat::URL> dongleInfoUploadURL(const ZKPrototypeDevice& device);

}  // namespace URLUtility
