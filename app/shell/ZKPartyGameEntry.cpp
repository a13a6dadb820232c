#include "app/shell/ZKPartyGameEntry.h"

#include "platform/core/Guarded.h"

#include <utility>

namespace {

plat::Guarded<ZKPartyGameEntry::CreateDuvoReve>& partyGameEntrySlot() {
    static plat::Guarded<ZKPartyGameEntry::CreateDuvoReve> entry;
    return entry;
}

}  // namespace

void ZKPartyGameEntry::setCreateDuvoReve(CreateDuvoReve entry) {
    // The old entry goes after the slot is let go.
    partyGameEntrySlot().exchange(std::move(entry));
}

std::shared_ptr<void> ZKPartyGameEntry::createDuvoReve() {
    // Called after the slot is let go: the game may install another entry.
    auto entry = partyGameEntrySlot().get();
    return entry ? entry() : nullptr;
}
