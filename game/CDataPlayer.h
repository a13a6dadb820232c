#pragma once
// One player of a game. A new record takes the next uid of a process-wide counter (from 1000000,
// one per record); a client then puts the host's uid in its place, since only host uids travel.
// Only the host gives a record an address, the one its player logged in from.

#include "platform/peer/SystemAddress.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CDataPlayer {
public:
    static constexpr uint32_t kFirstUid = 1000000;

    explicit CDataPlayer(const std::string& name);

    // Each die, independently, to a face 0 to 5 from rand(), which the application seeds.
    void RollDice();

    // The next record made takes kFirstUid again.
    static void resetForTesting();

    uint32_t m_uid;
    std::unique_ptr<plat::peer::SystemAddress> m_pAddress;
    std::string m_strName;
    std::array<uint8_t, 5> m_dice{};
    uint8_t m_bidPoint = 0;  // face of the last bid
    uint8_t m_bidNum = 0;    // quantity of the last bid
    uint32_t m_nWin = 0;     // challenges won in this game
    uint32_t m_nLose = 0;    // challenges lost in this game
};
