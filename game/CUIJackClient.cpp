/*
 * Runs one player's blackjack hand on the handset. NewHand opens the betting, AddChip raises the
 * bet, and PlaceBet locks it and sends it. Then AddMyCard takes in cards, OnMyTurn offers the
 * actions that DoCommand sends to the host, and SettleHand pays out and slides the chips away. The
 * bet, the cards and the doubled flag carry through these steps, so the order matters; the thrown
 * chips stay in m_tableChips until the next NewHand.
 */
#include "game/CUIJackClient.h"

#include "game/CAppDice.h"
#include "game/CDiceClient.h"
#include "game/CDiceController.h"
#include "game/CDiceServer.h"
#include "game/GameMessages.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/ui/CWidgetPicture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kJackClientTestButton = Hollo3D::MakeUID("BJ21");
constexpr uint32_t kJackClientExit = Hollo3D::MakeUID("exit");
constexpr Hollo3D::ENUM_INTERPOLATION kJackClientThrowCurve = 0;
constexpr Hollo3D::ENUM_INTERPOLATION kJackClientSettleCurve = 1;
constexpr float kJackClientThrowSeconds = 0.5f;
constexpr float kJackClientSettleSeconds = 1.0f;
constexpr const char* kJackClientSuits[] = {"club", "diamond", "heart", "spade"};

struct JackClientChip {
    const char* uid;
    int32_t value;
};
// One table for enabling, locking and recognising the chip buttons, so a new chip needs only an
// entry here and a widget in the layout.
constexpr JackClientChip kJackClientChips[] = {{"ch_5", 5}, {"ch25", 25}, {"ch50", 50}, {"ch1H", 100}};

// A value from 0 to range drawn in 6000 steps.
float JackClientRandom(float range) {
    return static_cast<float>(std::rand() % 6001) * range / 6000.0f;
}

}  // namespace

CUIJackClient::CUIJackClient() : CUIJackPoker("data_lumo/ui_bj/bj_client.ui2") {
    m_bClipToFrame = true;  // its money text turns past the top edge
    Hollo3D::CTexture* back = Hollo3D::LoadTextureCached("data_lumo/ui_bj/bj_image/poker.png", true, false);
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 1; rank <= 13; ++rank) {
            char path[256];
            std::snprintf(path, sizeof path, "data_lumo/ui_bj/bj_image/%s_%d.png", kJackClientSuits[suit], rank);
            // A card's code is suit * 13 + rank - 1: the ace of clubs is 0, the five of hearts 2 *
            // 13 + 4 = 30 and the king of spades 51.
            m_cardImages[static_cast<size_t>(suit * 13 + rank - 1)] =
                new Hollo3D::CBodyImage(Hollo3D::LoadTextureCached(path, true, false));
        }
    }
    m_cardImages[kCardBack] = new Hollo3D::CBodyImage(back);
    if (Hollo3D::CBodyImage* money = GetWidgetBodyImage(Hollo3D::MakeUID("$m_t"))) {
        money->m_key.rot = kMoneyTurn;
    }
    NewHand();
    SetWidgetShape(Hollo3D::MakeUID("rbet"), 0);
    if (CAppDice::s_bPreview != 0) {
        if (Hollo3D::CWidget* button = AddWidgetButton(kJackClientTestButton, 100, 100, nullptr)) {
            button->SetPos(200.0f, 10.0f);
            button->SetShape(Hollo3D::CWidget::WIDGET_PLACEHOLDER, 1.0f, 1.0f, 1.0f);
        }
    }
    // Runs the fades started by NewHand to their end, so the window doesn't open halfway through
    // them.
    Update(1.0);
}

CUIJackClient::~CUIJackClient() {
    m_tableChips.clear();
    // The array holds plain pointers, so each image made in the constructor is deleted here.
    for (Hollo3D::CBodyImage*& image : m_cardImages) {
        delete image;
        image = nullptr;
    }
}

Hollo3D::CTexture* CUIJackClient::CardTexture(int code) const {
    // An unknown code gives null. The texture returned still belongs to the card's image, so the
    // caller must not free it.
    if (code < 0 || code >= kCardPictures || m_cardImages[static_cast<size_t>(code)] == nullptr) {
        return nullptr;
    }
    return m_cardImages[static_cast<size_t>(code)]->m_pTexture;
}

int CUIJackClient::PayoutPercent(int playerTotal, bool playerBlackJack, int dealerTotal, bool dealerBlackJack) {
    // The order of the tests decides the result. A player over 21 loses even if the dealer is over
    // too, so this comes first. A player's 20 against a dealer's 22 is neither higher nor equal
    // and reaches the last line, which pays 100.
    if (playerTotal > 21) {
        return -100;
    }
    if (playerBlackJack) {
        return dealerBlackJack ? 0 : 150;
    }
    if (playerTotal > dealerTotal) {
        return 100;
    }
    if (playerTotal == dealerTotal) {
        return 0;
    }
    return dealerTotal > 21 ? 100 : -100;
}

void CUIJackClient::NewHand() {
    Reset(false);
    m_tableChips.clear();
    // The chips are enabled from the room left under the limit, so this has to follow the Reset.
    EnableChips(kBetLimit - m_nBet);
    SetWidgetText(Hollo3D::MakeUID("$b_t"), "0");
    ShowMoney();
    SetTotal(0);
    HideTotalMarks();
    EnableActions(false);
    FadeWidgets({"b_dl", "t_dl", "rbet"}, false);
    const CAppDice* app = CAppDice::GetApp();
    const bool hosting = app != nullptr && app->m_bHosting != 0;
    // Only the host gets the exit button, and only until the bet is placed, when PlaceBet hides it
    // again.
    FadeWidgets({"exit"}, hosting);
    ShowWidget(kJackClientTestButton, hosting, 0.0f);  // for the deal to come, on the host only
}

void CUIJackClient::EnableChips(int32_t remaining) {
    for (const JackClientChip& chip : kJackClientChips) {
        // A chip works only if its whole value still fits: with 30 left, 5 and 25 are enabled
        // while 50 and 100 are not. This keeps the bet within kBetLimit, and passing 0 locks all
        // the chips.
        EnableWidget(Hollo3D::MakeUID(chip.uid), remaining > chip.value - 1);
    }
    ShowBet();
}

void CUIJackClient::AddChip(Hollo3D::CWidget* chip, int32_t value) {
    const Hollo3D::CBodyImage* source = chip != nullptr ? chip->GetBodyImage() : nullptr;
    if (source != nullptr) {
        // The thrown chip is a copy of the button's image, owned by m_tableChips; the button
        // itself stays where it is.
        std::unique_ptr<Hollo3D::CBodyImage> thrown(source->Clone());
        // Moves the position into the key and leaves only the pivot offset in the image, so the
        // chip can spin about its pivot and fly to screen coordinates. An image at 300 with pivot
        // 40 gets key 340 and offset -40: it still starts at 300.
        thrown->m_key.x = thrown->m_fX + thrown->m_fPivotX;
        thrown->m_key.y = thrown->m_fY + thrown->m_fPivotY;
        thrown->m_fX = -thrown->m_fPivotX;
        thrown->m_fY = -thrown->m_fPivotY;
        Hollo3D::CAnimKey2D landing;
        // A turn between -180 and 180 degrees, in radians. The landing point falls within x 560 to
        // 720 and y 430 to 550, so the chips form a loose pile.
        landing.rot = (JackClientRandom(360.0f) - 180.0f) * static_cast<float>(M_PI) / 180.0f;
        landing.x = JackClientRandom(160.0f) - 80.0f + 640.0f;
        landing.y = JackClientRandom(120.0f) - 80.0f + 510.0f;
        thrown->TransitTo(landing, kJackClientThrowSeconds, kJackClientThrowCurve);
        m_tableChips.push_back(std::move(thrown));
    }
    // The bet grows even when there is no image to throw.
    m_nBet += value;
    EnableChips(kBetLimit - m_nBet);
    FadeWidgets({"b_dl", "t_dl", "rbet"}, true);
}

void CUIJackClient::SendCode(uint8_t code) const {
    if (CDiceClient* client = CAppDice::GetClient()) {
        client->SendJackCode(code);
    }
}

void CUIJackClient::PlaceBet() {
    // The chips are locked before the bet is sent, so the amount can't change afterwards.
    for (const JackClientChip& chip : kJackClientChips) {
        EnableWidget(Hollo3D::MakeUID(chip.uid), false);
    }
    FadeWidgets({"b_dl", "t_dl", "rbet"}, false);
    if (CDiceClient* client = CAppDice::GetClient()) {
        client->SendJackBet(static_cast<uint32_t>(m_nBet));
    }
    if (CAppDice* app = CAppDice::GetApp()) {
        app->ShowJackMessage(nullptr, "Please wait...");
    }
    FadeWidgets({"exit"}, false);
    ShowWidget(kJackClientTestButton, false, 0.0f);  // the deal it stacks for is under way
}

bool CUIJackClient::MayDouble() const {
    // Doubling is offered only on the first two cards and only at exactly 11, such as a 6 and a 5.
    return m_cards.size() == 2 && Total() == 11;
}

void CUIJackClient::EnableActions(bool on) {
    FadeWidgets({"b_ht", "t_ht", "b_st", "t_st"}, on);
    ShowDouble(on && MayDouble());
}

void CUIJackClient::ShowDouble(bool on) {
    FadeWidgets({"b_db", "t_db"}, on);
}

void CUIJackClient::OnMyTurn() {
    const bool mayDouble = MayDouble();
    // Up to four cards and 20 points the player still has a choice. With a fifth card or 21 and
    // more there is nothing left to choose, and the hand stands by itself below.
    if (m_cards.size() <= 4 && Total() <= 20) {
        // After a double, hit and stand are not offered again.
        if (!m_bDoubled) {
            EnableActions(true);
        }
        ShowDouble(mayDouble);
        return;
    }
    EnableActions(false);
    ShowDouble(mayDouble);
    SendCode(GameMessages::JACK_STAND);
}

void CUIJackClient::AddMyCard(int8_t code) {
    if (!AddCard(code, 0.0f, -400.0f)) {
        return;
    }
    PlayOnce("card");
    // The same limits as in OnMyTurn, tested as each card arrives: the hand is finished at five
    // cards or at 21 and above.
    if (m_cards.size() <= 4 && Total() < 21) {
        return;
    }
    EnableActions(false);
    // A hand that grew past the deal, such as 10, 6 and 5, stands at once. A two-card 21 sends
    // nothing yet; OnMyTurn stands for it when its turn comes.
    if (m_cards.size() >= 3) {
        SendCode(GameMessages::JACK_STAND);
    }
}

void CUIJackClient::SettleHand(int dealerTotal, bool dealerBlackJack) {
    const int total = Total();
    // Only a 21 from two cards counts as Black Jack; 21 from three or more is an ordinary total.
    const int percent = PayoutPercent(total, m_cards.size() == 2 && total == 21, dealerTotal, dealerBlackJack);
    float dx = 0.0f;
    float dy = 0.0f;
    if (percent > 0) {
        PlayOnce("win_");
        // The chips slide down towards the player on a win, up on a loss and off to the left on a
        // draw.
        dy = 200.0f;
    } else if (percent < 0) {
        PlayOnce("lose");
        dy = -450.0f;
    } else {
        PlayOnce("safe");
        dx = -500.0f;
    }
    // Whole numbers only: a bet of 5 at 150 percent gives 750 / 100 = 7, the half dropped. m_nBet
    // keeps the single stake after a double, so the gain is doubled below.
    int32_t gain = m_nBet * percent / 100;
    if (m_bDoubled) {
        gain *= 2;
    }
    m_nMoney += gain;
    ShowMoney();
    ShowGain(gain);
    PlayOnce("chpC");
    for (const std::unique_ptr<Hollo3D::CBodyImage>& chip : m_tableChips) {
        // Starting from the chip's present key keeps its turn while only its position changes.
        Hollo3D::CAnimKey2D away = chip->m_key;
        away.x += dx;
        away.y += dy;
        chip->TransitTo(away, kJackClientSettleSeconds, kJackClientSettleCurve);
    }
}

void CUIJackClient::Update(double dt) {
    CUIJackPoker::Update(dt);
    // The thrown chips are not widgets, so they are moved here and drawn in Draw by hand. Draw
    // renders them after the base, which puts them on top of the table.
    for (const std::unique_ptr<Hollo3D::CBodyImage>& chip : m_tableChips) {
        chip->Update(dt);
    }
}

void CUIJackClient::Draw() {
    CUIJackPoker::Draw();
    for (const std::unique_ptr<Hollo3D::CBodyImage>& chip : m_tableChips) {
        chip->Render(nullptr);
    }
}

void CUIJackClient::StackShoe() const {
    const CAppDice* app = CAppDice::GetApp();
    CDiceServer* host = CAppDice::GetHost();
    if (app == nullptr || app->m_bHosting == 0 || host == nullptr) {
        return;
    }
    // One hand more than there are players, for the dealer.
    const int hands = static_cast<int>(host->GetPlayers().size()) + 1;
    for (int i = 0; i < 2 * hands; ++i) {
        // The first round of cards gets code 0, an ace, and the second code 9, a ten, so each hand
        // makes 21 if cards are dealt one at a time in turn. Three players give 4 hands: four
        // aces, then four tens. The remainder wraps the writing round the shoe's end.
        host->m_shoe[(host->m_nCardNext + i) % CDiceServer::kShoeSize] = i < hands ? 0 : 9;
    }
}

void CUIJackClient::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    const uint32_t uid = widget->m_nUID;
    for (const JackClientChip& chip : kJackClientChips) {
        if (uid == Hollo3D::MakeUID(chip.uid)) {
            AddChip(widget, chip.value);
            PlayOnce("chp0");
            return;
        }
    }
    CAppDice* app = CAppDice::GetApp();
    if (uid == Hollo3D::MakeUID("b_dl")) {
        PlaceBet();
    } else if (uid == Hollo3D::MakeUID("rbet")) {
        NewHand();
    } else if (uid == Hollo3D::MakeUID("b_ht")) {
        // The buttons go off before anything is sent, so a second tap can't send another action
        // for the same turn.
        EnableActions(false);
        if (Total() == 21 && app != nullptr) {
            char text[96];
            std::snprintf(text, sizeof text, "You already have %s. Ask for another card?",
                          m_cards.size() == 2 ? "Black Jack" : "21");
            // No hit is sent on this path; it waits for the answer handled by OnHitAnswer.
            app->ShowJackMessage(&CAppDice::OnHitAnswer, text);
        } else {
            SendCode(GameMessages::JACK_HIT);
        }
    } else if (uid == Hollo3D::MakeUID("b_st")) {
        EnableActions(false);
        SendCode(GameMessages::JACK_STAND);
    } else if (uid == Hollo3D::MakeUID("b_db")) {
        EnableActions(false);
        SendCode(GameMessages::JACK_DOUBLE);
        // SettleHand and OnMyTurn read this flag. It is set before EnableChips, which ends by
        // refreshing the bet display.
        m_bDoubled = true;
        EnableChips(0);
    } else if (uid == kJackClientExit) {
        if (app != nullptr) {
            app->ShowMessage(&CAppDice::OnExitAnswer, "Exit Game", "Do you really want to quit?");
        }
    } else if (uid == kJackClientTestButton) {
        StackShoe();
        ShowWidget(kJackClientTestButton, false, 0.0f);
    } else {
        DoAudioCommand(widget);
    }
}

void CUIJackClient::OnClose() {
    CUIJackPoker::OnClose();
    CAppDice* app = CAppDice::GetApp();
    // Only the exit result leads away from the game: the host returns to the lobby and a guest to
    // the client's room.
    if (app == nullptr || m_nResult != static_cast<int32_t>(kJackClientExit)) {
        return;
    }
    if (app->m_bHosting != 0) {
        app->GoLobby();
    } else {
        app->GoRoomClient();
    }
}
