/*
 * Shows alerts with a single OK button by queueing copies of their texts on the main queue.
 */
#include "platform/ui/Zorkon.h"

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/AlertView.h"

namespace Zorkon {

void showSimpleAlertMessageWithTitle(const std::string& title, const std::string& alertMsg) {
    plat::DispatchQueue::main().async(
        [title, alertMsg] { plat::ui::AlertView::create(title, alertMsg, {}, plat::localized("OK"))->show(); });
}

void showError(const std::optional<plat::Error>& error) {
    if (!error) {
        return;
    }
    // The caller's error may be gone when this runs, hence the copy. The alert is queued again
    // from here, so it takes two turns.
    plat::DispatchQueue::main().async([description = error->localizedDescription] {
        showSimpleAlertMessageWithTitle(plat::localized("Error"), description);
    });
}

}  // namespace Zorkon
