#pragma once
// The players of a game, in seating order: the order of login on the host, the host's order on a
// client. Turns go round it. The group owns its records; pointers to them stay good until the
// record is removed.

#include "game/CDataPlayer.h"

#include <memory>
#include <vector>

namespace plat::peer {
class SystemAddress;
}

class CGroupPlayer {
public:
    CGroupPlayer() = default;
    virtual ~CGroupPlayer();
    CGroupPlayer(const CGroupPlayer&) = delete;
    CGroupPlayer& operator=(const CGroupPlayer&) = delete;

    // Appends the record and returns it.
    CDataPlayer* AddPlayer(std::unique_ptr<CDataPlayer> player);
    // The first record with this uid, or whose address is `address` (compared only when both
    // have one); none when nothing matches.
    CDataPlayer* FindPlayer(uint32_t uid, const plat::peer::SystemAddress* address) const;
    // Its position, or -1 when it is not in this list.
    int IndexOf(const CDataPlayer* player) const;
    // The record after it, the first after the last; none when it is not in this list.
    CDataPlayer* NextPlayer(const CDataPlayer* player) const;
    // Takes the record out and deletes it when it is in this list. Returns true.
    bool RemovePlayer(CDataPlayer* player);
    void ClearPlayers();

    const std::vector<std::unique_ptr<CDataPlayer>>& GetPlayers() const { return m_vPlayer; }

protected:
    std::vector<std::unique_ptr<CDataPlayer>> m_vPlayer;
};
