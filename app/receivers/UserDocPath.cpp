/*
 * Wraps the platform's documents and application-support paths as file URLs, asking for the path
 * on each call.
 */
#include "app/receivers/UserDocPath.h"

#include "platform/foundation/Paths.h"

namespace UserDocPath {

plat::URL applicationDocumentsDirectory() {
    return plat::URL::fileURLWithPath(plat::paths::documents().string());
}

plat::URL applicationSupportDirectory() {
    return plat::URL::fileURLWithPath(plat::paths::applicationSupport().string());
}

}  // namespace UserDocPath
