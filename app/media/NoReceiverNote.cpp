/*
 * Recognises the demo transmitter by its class, null giving false, and shows a text over a view
 * that hides itself after a delay.
 */
#include "app/media/NoReceiverNote.h"

#include "app/sending/ZKDemoDataTransmitter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/ProgressHUD.h"

namespace NoReceiverNote {

bool appliesTo(const std::shared_ptr<ZKDataTransmitter>& transmitter) {
    return std::dynamic_pointer_cast<ZKDemoDataTransmitter>(transmitter) != nullptr;
}

std::string text() {
    return plat::localized("No receiver is connected in this mode: nothing plays on a TV.");
}

void showAfterPress(const std::shared_ptr<plat::ui::View>& view) {
    // A second press replaces the message instead of stacking another on it.
    plat::ui::ProgressHUD::hideAllHUDsForView(view, false);
    auto hud = plat::ui::ProgressHUD::showHUDAddedTo(view, false);
    hud->setMode(plat::ui::ProgressHUDMode::Text);
    hud->setLabelText(text());
    // Tied to this one HUD, so an earlier press's delay cannot hide a later message.
    plat::DispatchQueue::main().after(kPressMessageTime, [weak = std::weak_ptr(hud)] {
        if (auto shown = weak.lock()) {
            shown->hide(true);
        }
    });
}

}  // namespace NoReceiverNote
