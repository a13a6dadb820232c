#pragma once
// File URLs of the app's own folders.

#include "platform/foundation/URL.h"

namespace UserDocPath {

plat::URL applicationDocumentsDirectory();
plat::URL applicationSupportDirectory();

}  // namespace UserDocPath
