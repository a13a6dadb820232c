#include "app/media/NoReceiverNote.h"

#include "app/sending/ZKDemoDataTransmitter.h"
#include "platform/foundation/Localized.h"

namespace NoReceiverNote {

bool appliesTo(const std::shared_ptr<ZKDataTransmitter>& transmitter) {
    return std::dynamic_pointer_cast<ZKDemoDataTransmitter>(transmitter) != nullptr;
}

std::string text() {
    return plat::localized("No receiver is connected in this mode: nothing plays on a TV.");
}

}  // namespace NoReceiverNote
