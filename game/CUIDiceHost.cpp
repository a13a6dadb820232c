/*
 * Builds the table's widgets once and then redraws them from the host's player list. Widgets are
 * found by ids computed from seat and die numbers, and seat i stands for entry i of that list, so
 * the list's order is the seating. Refresh sets up the seats and lowers the badges, ShowBid moves
 * the marker and clears the last challenge's count, and ShowChallenge puts up a new count and a
 * badge. Leaving runs from DoCommand through Close to OnClose, which reads the result code to
 * decide whether to go to the lobby.
 */
#include "game/CUIDiceHost.h"

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CDiceServer.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/core/STextRequest.h"
#include "game3d/ui/CWidgetPicture.h"
#include "game3d/ui/CWidgetText.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kDiceHostExit = Hollo3D::MakeUID("exit");
constexpr uint32_t kDiceHostBidFace = Hollo3D::MakeUID("rd63");
constexpr uint32_t kDiceHostBidBack = Hollo3D::MakeUID("rdBG");
constexpr uint32_t kDiceHostBidNumber = Hollo3D::MakeUID("Anum");
constexpr uint32_t kDiceHostCaption = Hollo3D::MakeUID("you_");
constexpr uint32_t kDiceHostCountFace = Hollo3D::MakeUID("30di");
constexpr uint32_t kDiceHostCount = Hollo3D::MakeUID("t_di");
constexpr uint32_t kDiceHostOnesFace = Hollo3D::MakeUID("30_1");
constexpr uint32_t kDiceHostOnes = Hollo3D::MakeUID("t__1");
constexpr int kDiceHostNameGap = 8;
constexpr int kDiceHostScoreWidth = 136;
constexpr int kDiceHostScoreHeight = 36;
constexpr int kDiceHostScoreDrop = 5;
constexpr Hollo3D::ENUM_INTERPOLATION kDiceHostMarkerCurve = 4;
constexpr Hollo3D::ENUM_INTERPOLATION kDiceHostBadgeCurve = 9;

// Steps between the five dice of each seat.
struct DiceHostStep {
    float dx;
    float dy;
};
// Indexed by seat, so it needs one entry for each of the kSeats seats. Seat 2's {34, 0} lays its
// dice in a row: die 3 sits 102 to the right of die 0. Seat 0's {0, 28} stacks them downwards.
constexpr DiceHostStep kDiceHostSteps[CUIDiceHost::kSeats] = {{0, 28}, {-18, 24}, {34, 0}, {34, 0}, {22, 22}, {0, 28}};

Hollo3D::CAnimKey2D DiceHostKeyAt(float x, float y) {
    Hollo3D::CAnimKey2D key;
    key.x = x;
    key.y = y;
    return key;
}

}  // namespace

CUIDiceHost::CUIDiceHost() : CUIBase("data_lumo/ui/dice_host.ui2") {
    for (int seat = 0; seat < kSeats; ++seat) {
        BuildSeat(seat);
    }
    if (Hollo3D::CWidget* status = GetWidget(SeatUID("0sta", 0))) {
        // This image belongs to seat 0's status widget; ShowBid later moves it with TransitTo to
        // mark any seat.
        m_pMarker = status->GetBodyImage();
        if (m_pMarker != nullptr) {
            m_pMarker->SetAnim(nullptr, nullptr);
        }
    }
    SetWidgetText(Hollo3D::MakeUID("Ver0"), CAppDice::GetVersion());
}

int CUIDiceHost::DieCell(int face) {
    // Integer division turns a draw of 0 to 6000 into a variant from 0 to 9, with 9 coming only
    // from 6000 itself. Face 3 with a draw of 4000 gives 36000 / 6000 = 6, so cell 36. Two calls
    // for the same face may differ.
    return face * 10 + (std::rand() % 6001) * 9 / 6000;
}

uint32_t CUIDiceHost::SeatUID(const char* uid, int seat) {
    // The first character is the lowest byte of the id, so adding 3 to "0man" gives "3man". Seats
    // stay below 6, so the digit never passes '9' or carries into the next character.
    return Hollo3D::MakeUID(uid) + static_cast<uint32_t>(seat);
}

uint32_t CUIDiceHost::DieUID(int die, int seat) {
    // Two characters change at once: die 2 of seat 4 turns 'a' into 'c' in the lowest byte and '0'
    // into '4' in the highest, giving "c_P4".
    return Hollo3D::MakeUID("a_P0") + static_cast<uint32_t>(die) + (static_cast<uint32_t>(seat) << 24);
}

void CUIDiceHost::BuildSeat(int seat) {
    Hollo3D::CWidget* figure = GetWidget(SeatUID("0man", seat));
    if (figure == nullptr) {
        return;
    }
    // The figures form the radio group that ShowBid checks; without touch, a tap can't select one.
    figure->m_nFlags &= ~Hollo3D::CWidget::WIDGET_TOUCHABLE;
    const int figureX = static_cast<int>(figure->m_fX);
    const int figureY = static_cast<int>(figure->m_fY);
    if (Hollo3D::CWidget* name = GetWidget(SeatUID("0usr", seat))) {
        // Half the difference in widths centres the name even when it is wider than the figure:
        // 160 against 200 gives an offset of -20.
        name->SetPos(static_cast<float>(figureX + (figure->m_nWidth - name->m_nWidth) / 2),
                     static_cast<float>(figureY + figure->m_nHeight + kDiceHostNameGap));
    }
    if (Hollo3D::CWidgetText* score =
            AddWidgetText(SeatUID("0_WL", seat), kDiceHostScoreWidth, kDiceHostScoreHeight, nullptr)) {
        std::snprintf(score->m_szText, sizeof score->m_szText, "%s", "WinLose");
        if (score->m_pTextDC != nullptr) {
            STextRequest& style = score->m_pTextDC->m_textRequest;
            style.m_fFontSize = 24.0f;
            style.m_nFlags =
                (style.m_nFlags & ~STextRequest::TEXT_SHADOW) | STextRequest::TEXT_CENTER | STextRequest::TEXT_OUTLINE;
            style.m_fEffectX = 1.0f;
            style.m_fEffectY = 1.0f;
        }
        // Sample text; Refresh writes the real counts for each seat that has a player.
        score->SetText("100W  200L");
        // The label's lower edge hangs 5 below the figure. The name starts 8 below it, which
        // leaves a gap of 3.
        score->SetPos(static_cast<float>(figureX + (figure->m_nWidth - score->m_nWidth) / 2),
                      static_cast<float>(figureY + figure->m_nHeight - score->m_nHeight + kDiceHostScoreDrop));
    }
    if (Hollo3D::CWidget* die = GetWidget(DieUID(0, seat))) {
        const int width = static_cast<int>(static_cast<float>(die->m_nWidth) * kDieGrowth);
        const int height = static_cast<int>(static_cast<float>(die->m_nHeight) * kDieGrowth);
        // Moving by half the growth keeps the die's centre in place: a width of 40 becomes 64 and
        // x shifts left by 12. This must come before the new size is stored, because the shift
        // needs the old one.
        die->SetPos(die->m_fX - static_cast<float>(width - die->m_nWidth) / 2.0f,
                    die->m_fY - static_cast<float>(height - die->m_nHeight) / 2.0f);
        die->m_nWidth = width;
        die->m_nHeight = height;
        die->CreateShape(4, 0.0f);
        if (auto* picture = GetWidgetPicture(DieUID(0, seat))) {
            picture->SetSpriteFrame(0);
        }
        const DiceHostStep step = kDiceHostSteps[seat];
        // Die 0 comes from the layout and the other four are cloned from it. Cloning follows the
        // enlargement, so the growth is applied once and not again for each copy.
        for (int k = 1; k < kDice; ++k) {
            Hollo3D::CWidget* copy = die->Clone(DieUID(k, seat));
            if (copy == nullptr) {
                continue;
            }
            // The copy joins the window's children before it is ordered and looked up by its id
            // below.
            m_children.push_back(copy);
            SetWidgetOrder(copy->m_nUID, true);
            copy->SetPos(die->m_fX + static_cast<float>(k) * step.dx, die->m_fY + static_cast<float>(k) * step.dy);
            if (auto* picture = GetWidgetPicture(copy->m_nUID)) {
                picture->SetSpriteFrame(0);
            }
        }
    }
    // Raised after the dice, so the status picture and the badge end up in front of them.
    SetWidgetOrder(SeatUID("0sta", seat), true);
    SetWidgetOrder(SeatUID("0win", seat), true);
}

const std::vector<std::unique_ptr<CDataPlayer>>* CUIDiceHost::Players() {
    const CDiceServer* host = CAppDice::GetHost();
    // This points into the host's own list; the callers fetch it afresh on each call instead of
    // keeping it.
    return host != nullptr ? &host->GetPlayers() : nullptr;
}

void CUIDiceHost::Refresh(bool full, bool reveal) {
    // With no host this empty list takes the place of the real one: each seat then finds no player
    // and is hidden. Being static, it outlives the reference bound to it.
    static const std::vector<std::unique_ptr<CDataPlayer>> kNone;
    const auto& players = Players() != nullptr ? *Players() : kNone;
    const CAppDice* app = CAppDice::GetApp();
    if (full) {
        char round[16];
        std::snprintf(round, sizeof round, "%d", app != nullptr ? static_cast<int>(app->m_nRound) : 0);
        SetWidgetText(Hollo3D::MakeUID("rouT"), round);
    }
    for (int seat = 0; seat < kSeats; ++seat) {
        // All six seats are visited whatever the list's length, so a seat whose player has gone is
        // cleared. Players past the sixth are not drawn.
        const CDataPlayer* player = static_cast<size_t>(seat) < players.size() ? players[seat].get() : nullptr;
        if (full) {
            ShowWidget(SeatUID("0sta", seat), false, 0.0f);
            ShowWidget(SeatUID("0win", seat), false, 0.0f);
        }
        if (player != nullptr) {
            char score[48];
            std::snprintf(score, sizeof score, "%dW  %dL", static_cast<int>(player->m_nWin),
                          static_cast<int>(player->m_nLose));
            SetWidgetText(SeatUID("0_WL", seat), score);
            if (full) {
                SetWidgetText(SeatUID("0usr", seat), player->m_strName.c_str());
            }
        }
        for (int die = 0; die < kDice; ++die) {
            ShowWidget(DieUID(die, seat), reveal && player != nullptr, 0.0f);
            // Cells are picked only on a full refresh, because DieCell draws a random variant. A
            // later call with reveal alone uncovers the dice with the cells they already have.
            if (full && player != nullptr) {
                if (auto* picture = GetWidgetPicture(DieUID(die, seat))) {
                    picture->SetSpriteFrame(DieCell(player->m_dice[static_cast<size_t>(die)]));
                }
            }
        }
        for (const char* uid : {"0usr", "0_WL", "0man"}) {
            ShowWidget(SeatUID(uid, seat), player != nullptr, 0.0f);
        }
        ShowWidget(SeatUID("0cup", seat), player != nullptr && !reveal, 0.0f);
    }
    // A full refresh hides each status picture in the loop, seat 0's included, but that one is the
    // turn marker, so it is shown again after the loop.
    ShowWidget(SeatUID("0sta", 0), true, 0.0f);
}

void CUIDiceHost::ShowBid(const CDataPlayer* bidder, int seat) {
    const auto* players = Players();
    const int count = players != nullptr ? static_cast<int>(players->size()) : 0;
    // Stays -1 when the bidder is null or not in the list.
    int checked = -1;
    for (int i = 0; i < count; ++i) {
        if ((*players)[static_cast<size_t>(i)].get() == bidder) {
            checked = i;
        }
    }
    CheckRadioGroup(Hollo3D::MakeUID("0man"), count, checked);
    // The other seats' status widgets serve only as positions here. With seat 0's at x 100 and the
    // target's at x 700 the marker's offset is 600; for seat 0 itself it is 0.
    const Hollo3D::CWidget* origin = GetWidget(SeatUID("0sta", 0));
    const Hollo3D::CWidget* target = GetWidget(SeatUID("0sta", seat));
    if (m_pMarker != nullptr && origin != nullptr && target != nullptr) {
        // Seat 0's picture is the marker: its offset takes it to the seat's status position.
        m_pMarker->TransitTo(DiceHostKeyAt(target->m_fX - origin->m_fX, target->m_fY - origin->m_fY), kMarkerSeconds,
                             kDiceHostMarkerCurve);
    }
    // A quantity of 0 means that this player has no bid yet, so the middle of the table stays
    // empty.
    const bool shown = bidder != nullptr && bidder->m_bidNum > 0;
    for (uint32_t uid : {kDiceHostBidFace, kDiceHostBidBack, kDiceHostBidNumber}) {
        ShowWidget(uid, shown, 0.0f);
    }
    if (shown) {
        if (auto* face = GetWidgetPicture(kDiceHostBidFace)) {
            face->SetSpriteFrame(DieCell(bidder->m_bidPoint));
        }
        char quantity[16];
        std::snprintf(quantity, sizeof quantity, "*%d", static_cast<int>(bidder->m_bidNum));
        SetWidgetText(kDiceHostBidNumber, quantity);
    }
    // These show the count of a challenge. Clearing them here matters to ShowChallenge, which
    // leaves the ones' widgets untouched when there are no ones to show.
    for (uint32_t uid : {kDiceHostCaption, kDiceHostCountFace, kDiceHostCount, kDiceHostOnesFace, kDiceHostOnes}) {
        ShowWidget(uid, false, 0.001f);
    }
}

bool CUIDiceHost::ShowChallenge(const CDataPlayer* bidder, const CDataPlayer* challenger) {
    ShowWidget(kDiceHostCaption, true, 1.5f);
    static const std::vector<std::unique_ptr<CDataPlayer>> kNone;
    const auto& players = Players() != nullptr ? *Players() : kNone;
    // Without both players nothing is counted and no badge appears; the caption is already up, and
    // the caller gets false.
    if (bidder == nullptr || challenger == nullptr) {
        return false;
    }
    const uint8_t face = bidder->m_bidPoint;
    const CDiceServer::Challenge decision = CDiceServer::DecideChallenge(players, face, bidder->m_bidNum);
    // Asked with quantity 0, the decision is of no use and only the count is read. The decision
    // above, made with the real quantity, picks the winner.
    const CDiceServer::Challenge alone = CDiceServer::DecideChallenge(players, face, 0);
    // A bid on face 0 is a bid on the ones themselves, so no separate count is made and nothing is
    // subtracted twice.
    const CDiceServer::Challenge ones =
        face != 0 ? CDiceServer::DecideChallenge(players, 0, 0) : CDiceServer::Challenge{};
    // The face's count includes the wild ones, so they are taken out to be shown on their own.
    // Three fours and two ones give 5 - 2 = 3, shown as "*3 +" and "*2".
    const unsigned count = alone.count - ones.count;
    ShowWidget(kDiceHostCountFace, true, 0.3f);
    ShowWidget(kDiceHostCount, true, 0.3f);
    if (auto* picture = GetWidgetPicture(kDiceHostCountFace)) {
        // This picture takes the face itself as its frame, not a cell from DieCell.
        picture->SetSpriteFrame(face);
    }
    char text[32];
    if (ones.count >= 1) {
        ShowWidget(kDiceHostOnesFace, true, 0.3f);
        ShowWidget(kDiceHostOnes, true, 0.3f);
        std::snprintf(text, sizeof text, "*%-2d+", static_cast<int>(count));
        SetWidgetText(kDiceHostCount, text);
        std::snprintf(text, sizeof text, "*%d", static_cast<int>(ones.count));
        SetWidgetText(kDiceHostOnes, text);
    } else {
        std::snprintf(text, sizeof text, "*%-2d", static_cast<int>(count));
        SetWidgetText(kDiceHostCount, text);
    }
    const CDataPlayer* winner = decision.challengerWins ? challenger : bidder;
    int index = -1;
    for (size_t i = 0; i < players.size(); ++i) {
        if (players[i].get() == winner) {
            index = static_cast<int>(i);
        }
    }
    if (index >= 0) {
        const uint32_t badge = SeatUID("0win", index);
        ShowWidget(badge, true, 1.0f);
        if (Hollo3D::CBodyImage* image = GetWidgetBodyImage(badge)) {
            // y grows downwards, so the badge starts 100 below its place and rises to it. The key
            // must be set first, as the start of the transition.
            image->m_key = DiceHostKeyAt(0.0f, kBadgeRise);
            image->TransitTo(DiceHostKeyAt(0.0f, 0.0f), kBadgeSeconds, kDiceHostBadgeCurve);
        }
    }
    return decision.challengerWins;
}

void CUIDiceHost::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    if (widget->m_nUID == kDiceHostExit) {
        // The own client leaves first, as from the waiting room, so ending the host shows it no
        // disconnection.
        if (CDiceClient* client = CAppDice::GetClient()) {
            client->Connect(false);
        }
        // The exit id becomes the window's result, which OnClose tests; a close with another
        // result does not lead to the lobby.
        Close(static_cast<int>(kDiceHostExit), true);
    }
}

void CUIDiceHost::OnClose() {
    CUIBase::OnClose();
    CAppDice* app = CAppDice::GetApp();
    if (app != nullptr && m_nResult == static_cast<int32_t>(kDiceHostExit)) {
        app->GoLobby();
    }
}
