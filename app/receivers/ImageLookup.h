#pragma once
// Images of the app's resources looked up with a variant suffix.

#include "platform/graphics/Image.h"

#include <optional>
#include <string>

namespace ImageLookup {

// The resource named name + suffix, else the one named name; nothing when neither decodes. A name
// without an extension means a PNG.
std::optional<plat::Image> imageNamed(const std::string& name, const std::string& suffix);

}  // namespace ImageLookup
