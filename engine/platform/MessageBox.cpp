/*
 * Forwards a message and title to the platform alert, null becoming empty text.
 */
#include "engine/platform/MessageBox.h"

#include "platform/foundation/ProgramHooks.h"

namespace lumo2d {

void MessageBox(const char* msg, const char* title) {
    plat::showAlert(title != nullptr ? title : "", msg != nullptr ? msg : "", "OK");
}

}  // namespace lumo2d
