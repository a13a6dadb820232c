/*
 * Answers both upload-address queries with nothing, whatever the device, so callers must handle
 * absence.
 */
#include "app/receivers/URLUtility.h"

namespace URLUtility {

std::optional<plat::URL> appInfoUploadURL(const ZKPrototypeDevice& /*device*/) {
    return std::nullopt;
}

std::optional<plat::URL> dongleInfoUploadURL(const ZKPrototypeDevice& /*device*/) {
    return std::nullopt;
}

}  // namespace URLUtility
