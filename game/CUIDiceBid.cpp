/*
 * Lets the player choose a face and a quantity, then bid or challenge. OnTurn moves the slider to
 * the lowest quantity that beats the standing bid, and taps come through DoCommand. ResetQuantity
 * fits the slider to the dice in play, and Validate decides whether the bid button is enabled.
 * Faces count from 0 and quantities from 1, while the slider's index is the quantity less 1. The
 * standing bid is read from the client's m_pTurnYour.
 */
#include "game/CUIDiceBid.h"

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CMsound.h"
#include "game/CUIDiceHost.h"
#include "game3d/ui/CWidgetPicture.h"
#include "game3d/ui/CWidgetSlider.h"

#include <cstdio>
#include <string>

namespace {

// The first character lies in the low byte, so adding a face index steps it: "1ptS" plus 2 is
// "3ptS".
constexpr uint32_t kDiceBidFirstSelector = Hollo3D::MakeUID("1ptS");
constexpr uint32_t kDiceBidFirstFace = Hollo3D::MakeUID("1ptD");
constexpr uint32_t kDiceBidQuantity = Hollo3D::MakeUID("l_qu");
constexpr uint32_t kDiceBidNumber = Hollo3D::MakeUID("Anum");
constexpr uint32_t kDiceBidBar = Hollo3D::MakeUID("..qu");
constexpr uint32_t kDiceBidBid = Hollo3D::MakeUID("bid_");
constexpr uint32_t kDiceBidChallenge = Hollo3D::MakeUID("chal");
constexpr uint32_t kDiceBidStatus = Hollo3D::MakeUID("turn");
constexpr uint32_t kDiceBidBackground = Hollo3D::MakeUID("bg_c");
// The same UID as the status text, but this one is looked up in the sound list.
constexpr uint32_t kDiceBidTurnSound = Hollo3D::MakeUID("turn");

}  // namespace

CUIDiceBid::CUIDiceBid() : CUIDicePeek("data_lumo/ui/dice_client_bid.ui2") {
    for (int face = 0; face < kFaces; ++face) {
        SetWidgetShape(kDiceBidFirstSelector + static_cast<uint32_t>(face), 0);
        if (auto* picture = GetWidgetPicture(kDiceBidFirstFace + static_cast<uint32_t>(face))) {
            picture->SetSpriteFrame(CUIDiceHost::DieCell(face));
        }
    }
    CheckRadioGroup(kDiceBidFirstSelector, kFaces, 0);
    m_pQuantity = GetWidgetSlider(kDiceBidQuantity);
    if (m_pQuantity != nullptr) {
        // Provisional steps, kept by ResetQuantity until the client has players to count.
        m_pQuantity->SetSteps(kQuantitySteps, 1, false);
    }
    ResetQuantity();
}

bool CUIDiceBid::IsMyTurn() {
    const CDiceClient* client = CAppDice::GetClient();
    // The null test on m_pPlayerMe matters because two null pointers would compare equal. A true
    // result also guarantees a client and an m_pTurnYour, which Validate and OnTurn then use
    // unchecked.
    return client != nullptr && client->m_pPlayerMe != nullptr && client->m_pTurnYour == client->m_pPlayerMe;
}

int CUIDiceBid::ChosenFace() {
    const int face = GetCheckedInGroup(kDiceBidFirstSelector, kFaces);
    // With no face checked, the first one counts as chosen.
    return face < 0 ? 0 : face;
}

int CUIDiceBid::ChosenQuantity() const {
    return m_pQuantity != nullptr ? m_pQuantity->m_nIndexX + 1 : 1;
}

void CUIDiceBid::ResetQuantity() {
    const CDiceClient* client = CAppDice::GetClient();
    // Five dice per player, so four players give 20; without players the quantity widgets are
    // hidden.
    const int total = client != nullptr ? 5 * static_cast<int>(client->GetPlayers().size()) : 0;
    for (uint32_t uid : {kDiceBidQuantity, kDiceBidNumber, kDiceBidBar}) {
        ShowWidget(uid, total > 0, 0.0f);
    }
    if (total < 1) {
        return;
    }
    if (m_pQuantity != nullptr) {
        // Keeps the choice where it still fits. When 20 dice become 15, index 17 drops to 14, a
        // quantity of 15.
        const int index = m_pQuantity->m_nIndexX < total ? m_pQuantity->m_nIndexX : total - 1;
        m_pQuantity->SetSteps(total, 1, false);
        m_pQuantity->SetIndex(index, 0);
    }
    const int index = ChosenQuantity() - 1;
    char number[16];
    std::snprintf(number, sizeof number, "%d", index + 1);
    SetWidgetText(kDiceBidNumber, number);
    // One die in play would divide by zero; the bar is then full.
    const float filled = total > 1 ? static_cast<float>(index) / static_cast<float>(total - 1) : 1.0f;
    // With 15 dice, a quantity of 8 gives 7 / 14, a half-full bar.
    SetWidgetProgress(kDiceBidBar, filled, 0.0f);
    Validate();
}

void CUIDiceBid::Validate() {
    const CDiceClient* client = CAppDice::GetClient();
    if (client == nullptr) {
        return;
    }
    if (!IsMyTurn()) {
        SetWidgetText(kDiceBidStatus, "Please wait...");
        // Only the bid button is handled here; the challenge button is left to OnTurn and
        // DoCommand.
        EnableWidget(kDiceBidBid, false);
        return;
    }
    const int standingFace = client->m_pTurnYour->m_bidPoint;
    const int standingQuantity = client->m_pTurnYour->m_bidNum;
    const int quantity = ChosenQuantity();
    const int face = ChosenFace();
    // A bid must raise the quantity, or keep it and raise the face. Against quantity 3 with face
    // 4, 3 with face 5 and 4 with face 0 pass, but 3 with face 4 does not. The two messages below
    // cover exactly the refused cases.
    const bool accepted = quantity > standingQuantity || (quantity == standingQuantity && face > standingFace);
    std::string status = "It's your turn!";
    if (quantity < standingQuantity) {
        status += "\nQuantity too low!";
    } else if (quantity == standingQuantity && face <= standingFace) {
        status += "\nPoint too small!";
    }
    EnableWidget(kDiceBidBid, accepted);
    SetWidgetText(kDiceBidStatus, status.c_str());
}

void CUIDiceBid::OnTurn(uint32_t count) {
    const bool mine = IsMyTurn();
    // With a count of 0 there is nothing to challenge, and no turn sound either.
    EnableWidget(kDiceBidChallenge, mine && count >= 1);
    if (mine) {
        const CDiceClient* client = CAppDice::GetClient();
        const int standingFace = client->m_pTurnYour->m_bidPoint;
        const int standingQuantity = client->m_pTurnYour->m_bidNum;
        // A higher face may keep the standing quantity; any other needs one more. Against quantity
        // 3 with face 2, chosen face 4 gives 3 and chosen face 1 gives 4.
        const int lowest = ChosenFace() > standingFace ? standingQuantity : standingQuantity + 1;
        if (m_pQuantity != nullptr) {
            m_pQuantity->SetIndex(lowest - 1, 0);
        }
        ResetQuantity();
        if (count >= 1) {
            CMsound::PlayUID(kDiceBidTurnSound, false);
        }
    }
    // Needed when it is another player's turn, as ResetQuantity was then not called; it shows the
    // waiting text and disables the bid button.
    Validate();
}

// Puts the choices back to the own player's recorded bid. The number and the bar are not redrawn
// here; ResetQuantity does that.
void CUIDiceBid::ResetControls() {
    const CDiceClient* client = CAppDice::GetClient();
    if (client == nullptr || client->m_pPlayerMe == nullptr) {
        return;
    }
    CheckRadioGroup(kDiceBidFirstSelector, kFaces, client->m_pPlayerMe->m_bidPoint);
    if (m_pQuantity != nullptr) {
        m_pQuantity->SetIndex(client->m_pPlayerMe->m_bidNum - 1, 0);
    }
}

void CUIDiceBid::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    const uint32_t uid = widget->m_nUID;
    CDiceClient* client = CAppDice::GetClient();
    if (uid == kDiceBidBackground) {
        return;
    }
    if (uid >= kDiceBidFirstSelector && uid < kDiceBidFirstSelector + kFaces) {
        CheckRadioGroup(kDiceBidFirstSelector, kFaces, static_cast<int>(uid - kDiceBidFirstSelector));
        Validate();
    } else if (uid == kDiceBidBid) {
        if (client != nullptr) {
            client->SendDiceBid(static_cast<uint8_t>(ChosenFace()), static_cast<uint8_t>(ChosenQuantity()));
        }
        CMsound::PlayUID(kDiceBidBid, false);
        // Both buttons go off without waiting for an answer. OnTurn can enable the challenge
        // button again, and Validate the bid button.
        EnableWidget(kDiceBidBid, false);
        EnableWidget(kDiceBidChallenge, false);
    } else if (uid == kDiceBidChallenge) {
        EnableWidget(kDiceBidBid, false);
        EnableWidget(kDiceBidChallenge, false);
        if (client != nullptr) {
            client->SendDiceChallenge();
        }
    } else if (uid == kDiceBidQuantity) {
        // No separate Validate is needed, since ResetQuantity ends with it when there are dice in
        // play.
        ResetQuantity();
    } else if (!DoPeekCommand(widget)) {
        // Reached only when DoPeekCommand did not take the widget; a UID other than the two audio
        // boxes changes nothing.
        DoAudioCommand(widget);
    }
}
