#include "app/shell/ZKPartyGameEntry.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& partyGameEntryLock() {
    static std::mutex lock;
    return lock;
}

ZKPartyGameEntry::CreateDuvoReve& partyGameEntrySlot() {
    static ZKPartyGameEntry::CreateDuvoReve entry;
    return entry;
}

}  // namespace

void ZKPartyGameEntry::setCreateDuvoReve(CreateDuvoReve entry) {
    std::lock_guard guard(partyGameEntryLock());
    partyGameEntrySlot() = std::move(entry);
}

std::shared_ptr<void> ZKPartyGameEntry::createDuvoReve() {
    CreateDuvoReve entry;
    {
        std::lock_guard guard(partyGameEntryLock());
        entry = partyGameEntrySlot();
    }
    return entry ? entry() : nullptr;
}
