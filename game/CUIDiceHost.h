#pragma once
// The Liar's Dice table the hosting handset draws for the TV: six seats around the table, each a
// figure, a name, a win/loss count, a cup and five dice, the standing bid in the middle and a
// marker that glides to the seat whose turn it is. At a challenge it counts the bid's face (and
// the wild ones), reveals every die and raises the winner's badge. The host's rules drive it; it
// has no timers of its own.

#include "game/CUIBase.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDataPlayer;

namespace Hollo3D {
class CBodyImage;
}

class CUIDiceHost : public CUIBase {
public:
    static constexpr int kSeats = 6;
    static constexpr int kDice = 5;
    static constexpr float kDieGrowth = 1.6f;
    static constexpr float kMarkerSeconds = 1.0f;
    static constexpr float kBadgeSeconds = 2.0f;
    static constexpr float kBadgeRise = 100.0f;

    CUIDiceHost();

    // The grid cell of a face: ten variants a face, the variant drawn with rand().
    static int DieCell(int face);
    // A seat's widget: the seat digit replaces the first ('0man') or, for a die ('a_P0' and its
    // copies 'b_P0' to 'e_P0'), the fourth character.
    static uint32_t SeatUID(const char* uid, int seat);
    static uint32_t DieUID(int die, int seat);

    // The seats from the host's list: names and dice cells when full, cups over covered dice or
    // the dice revealed.
    void Refresh(bool full, bool reveal);
    // The bidder's figure checked and its bid shown (none: no bid); the marker glides to the seat.
    void ShowBid(const CDataPlayer* bidder, int seat);
    // Counts the bid's face over every player's dice and crowns the winner; true when the
    // challenger won.
    bool ShowChallenge(const CDataPlayer* bidder, const CDataPlayer* challenger);

    void DoCommand(Hollo3D::CWidget* widget) override;
    void OnClose() override;

    Hollo3D::CBodyImage* m_pMarker = nullptr;  // seat 0's status picture's image, not owned

private:
    void BuildSeat(int seat);
    // The host's players, none without a host.
    static const std::vector<std::unique_ptr<CDataPlayer>>* Players();
};
