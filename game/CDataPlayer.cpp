/*
 * Numbers player records as they are made and rolls their five dice.
 */
#include "game/CDataPlayer.h"

#include <atomic>
#include <cstdlib>

namespace {

// Atomic: records made on different threads still get distinct uids.
std::atomic<uint32_t> g_nextPlayerUid{CDataPlayer::kFirstUid};

}  // namespace

CDataPlayer::CDataPlayer(const std::string& name) : m_uid(g_nextPlayerUid++), m_strName(name) {}

void CDataPlayer::RollDice() {
    for (auto& die : m_dice) {
        die = static_cast<uint8_t>(std::rand() % 6);
    }
}

void CDataPlayer::resetForTesting() {
    g_nextPlayerUid = kFirstUid;
}
