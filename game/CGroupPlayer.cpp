/*
 * Keeps the records in one vector whose order is the seating. Turn passing and removal both rest
 * on IndexOf, which looks for the very record, by pointer, and not for an equal uid.
 */
#include "game/CGroupPlayer.h"

#include "platform/peer/SystemAddress.h"

CGroupPlayer::~CGroupPlayer() {
    ClearPlayers();
}

CDataPlayer* CGroupPlayer::AddPlayer(std::unique_ptr<CDataPlayer> player) {
    m_vPlayer.push_back(std::move(player));
    return m_vPlayer.back().get();
}

CDataPlayer* CGroupPlayer::FindPlayer(uint32_t uid, const plat::peer::SystemAddress* address) const {
    for (const auto& player : m_vPlayer) {
        if (player->m_uid == uid || (address && player->m_pAddress && *player->m_pAddress == *address)) {
            return player.get();
        }
    }
    return nullptr;
}

int CGroupPlayer::IndexOf(const CDataPlayer* player) const {
    for (size_t i = 0; i < m_vPlayer.size(); ++i) {
        if (player && m_vPlayer[i].get() == player) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CDataPlayer* CGroupPlayer::NextPlayer(const CDataPlayer* player) const {
    const int index = IndexOf(player);
    if (index < 0) {
        return nullptr;
    }
    // A lone player is followed by itself, (0 + 1) % 1 = 0.
    return m_vPlayer[(static_cast<size_t>(index) + 1) % m_vPlayer.size()].get();
}

bool CGroupPlayer::RemovePlayer(CDataPlayer* player) {
    const int index = IndexOf(player);
    if (index >= 0) {
        // The players behind the erased one each move up a position, so an index taken earlier no
        // longer fits.
        m_vPlayer.erase(m_vPlayer.begin() + index);
    }
    return true;
}

void CGroupPlayer::ClearPlayers() {
    m_vPlayer.clear();
}
