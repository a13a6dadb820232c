#pragma once
// Colours in the user defaults: stored as the keyed archive of the colour.

#include "platform/foundation/Data.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"

#include <string>

namespace Zorkon {

// The colour archived under the key; black when there is none, or when what is stored there is
// not an archived colour.
plat::Color colorForKey(const plat::UserDefaults& defaults, const std::string& key);
void setColor(plat::UserDefaults& defaults, const plat::Color& color, const std::string& key);

// The keyed archive of a colour, as setColor stores it.
plat::Data archivedColor(const plat::Color& color);

}  // namespace Zorkon
