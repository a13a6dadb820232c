/*
 * Shows alerts from any thread by posting them to the main queue, and chooses the allowed screen
 * orientations by device kind.
 */
#include "app/receivers/Zorkon.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/InterfaceOrientation.h"

namespace Zorkon {

void showSimpleAlertMessageWithTitle(const std::string& title, const std::string& alertMsg) {
    // The texts are captured by copy, since the caller's strings may be gone when the block runs.
    plat::DispatchQueue::main().async(
        [title, alertMsg] { plat::ui::AlertView::create(title, alertMsg, {}, plat::localized("OK"))->show(); });
}

void showError(const std::optional<plat::Error>& error) {
    if (!error) {
        return;
    }
    // Only the description is copied into the block. The alert is then posted a second time, so it
    // appears in a later turn of the main queue.
    plat::DispatchQueue::main().async([description = error->localizedDescription] {
        showSimpleAlertMessageWithTitle(plat::localized("Error"), description);
    });
}

unsigned supportedInterfaceOrientations() {
    if (plat::ui::Device::currentDevice().userInterfaceIdiom() == plat::UserInterfaceIdiom::pad) {
        return plat::ui::InterfaceOrientationMaskLandscape;
    }
    return plat::ui::InterfaceOrientationMaskPortrait;
}

}  // namespace Zorkon
