/*
 * Keeps a hand in two forms: m_cards holds the real codes, m_slots the pictures on the table.
 * AddCard fills both, DealToSlot only a slot. Update then counts each slot's delay down, starts
 * the slide of a card that is due and rebuilds the total from the visible faces. Bet, money,
 * insurance and gain are plain members whose Show methods write them to the layout's widgets.
 */
#include "game/CUIJackPoker.h"

#include "game/CAppDice.h"
#include "game/CMsound.h"
#include "game/CUIJackClient.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CWidgetPicture.h"

#include <cstdio>

namespace {

constexpr Hollo3D::ENUM_INTERPOLATION kJackPokerSlideCurve = 3;
constexpr Hollo3D::ENUM_INTERPOLATION kJackPokerGainCurve = 1;
constexpr float kJackPokerGainSeconds = 3.0f;
constexpr float kJackPokerGainRise = -100.0f;

}  // namespace

CUIJackPoker::CUIJackPoker(const char* layoutFile) : CUIBase(layoutFile) {
    for (int i = 0; i < kSlots; ++i) {
        const char uid[5] = {'p', 'o', 'k', static_cast<char>('0' + i), '\0'};
        m_slots[i].picture = GetWidgetPicture(Hollo3D::MakeUID(uid));
        // A layout may lack a slot; its picture stays null and the slot is passed over when
        // dealing, updating and counting.
        if (m_slots[i].picture != nullptr) {
            m_slots[i].picture->CreateShape(4, 0.0f);  // a card fills its slot, whatever its picture's size
        }
    }
    m_pGainBody = GetWidgetBodyImage(Hollo3D::MakeUID("$+-t"));
    // Decides which view sounds a bust or a Black Jack, so hand views without this widget stay
    // silent.
    m_bHasExit = GetWidget(Hollo3D::MakeUID("exit")) != nullptr;
    // Comes last because it hides the slot pictures fetched above. During this constructor its
    // SetTotal call runs the version of this class, not a derived override.
    Reset(true);
}

// All aces first count 1, and at most one is raised by 10, since two at 11 would already make 22.
// Ace, ace, nine is 11 and becomes 21; ace, five, king is 16 and stays. The back must not be
// passed in: 52 % 13 is 0, so it would count as an ace.
int CUIJackPoker::HandTotal(const std::vector<int8_t>& cards) {
    int total = 0;
    bool ace = false;
    for (int8_t code : cards) {
        const int rank = code % 13;
        total += rank < 10 ? rank + 1 : 10;
        ace = ace || rank == 0;
    }
    return ace && total < 12 ? total + 10 : total;
}

void CUIJackPoker::FadeWidgets(std::initializer_list<const char*> uids, bool visible) {
    for (const char* uid : uids) {
        ShowWidget(Hollo3D::MakeUID(uid), visible, kFadeSeconds);
    }
}

void CUIJackPoker::PlayOnce(const char* uid) {
    CMsound::PlayUID(Hollo3D::MakeUID(uid), false);
}

void CUIJackPoker::Reset(bool newGame) {
    m_cards.clear();
    for (CardSlot& slot : m_slots) {
        // Without this, Update would bring a card of the old hand back once its delay had run out.
        slot.pending = false;
        if (slot.picture != nullptr) {
            slot.picture->Show(false, 0.0f);
        }
    }
    if (newGame) {
        m_nMoney = kStartMoney;
    }
    m_nBet = 0;
    m_bDoubled = false;
    ShowBet();
    // Fades only the number; the bust, 21 and Black Jack marks stay until HideTotalMarks.
    SetTotal(0);
    FadeWidgets({"insY", "insN"}, false);
    m_nInsurance = kInsuranceNone;
    for (const char* uid : {"$+-t", "win_", "lose", "push"}) {
        ShowWidget(Hollo3D::MakeUID(uid), false, 0.0f);
    }
    // The delay is shared, so resetting one view restarts the deal rhythm for all of them.
    s_dDealDelay = 0.0;
}

Hollo3D::CTexture* CUIJackPoker::CardTexture(int code) {
    const CAppDice* app = CAppDice::GetApp();
    return app != nullptr && app->m_pUIJackClient != nullptr ? app->m_pUIJackClient->CardTexture(code) : nullptr;
}

void CUIJackPoker::DealSlot(CardSlot& slot, int8_t code, float x, float y) {
    if (slot.picture == nullptr) {
        return;
    }
    slot.shown = code;
    // Update only shows a pending slot whose picture is hidden. Hiding it here lets a card already
    // lying there be dealt again, as when a hole card is turned over.
    slot.picture->Show(false, 0.0f);
    slot.picture->SetTexture(CardTexture(code));
    // The offset is where the slide starts; Update begins the move once the card shows.
    if (Hollo3D::CBodyImage* image = slot.picture->GetBodyImage()) {
        image->m_key.x = x;
        image->m_key.y = y;
    }
}

bool CUIJackPoker::AddCard(int8_t code, float x, float y) {
    if (m_cards.size() >= kSlots) {
        return false;
    }
    m_cards.push_back(code);
    // Raised before it is used: starting from 0, three cards added in one frame wait 0.5, 1.0 and
    // 1.5 s.
    s_dDealDelay += kDealStep;
    CardSlot& slot = m_slots[m_cards.size() - 1];
    slot.pending = true;
    slot.delay = s_dDealDelay;
    DealSlot(slot, code, x, y);
    return true;
}

void CUIJackPoker::DealToSlot(int slot, int8_t code, float x, float y, double delay) {
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    // The caller's delay is used as it is and the shared one is not raised, so a later AddCard
    // does not queue behind this card.
    m_slots[slot].pending = true;
    m_slots[slot].delay = delay;
    DealSlot(m_slots[slot], code, x, y);
}

void CUIJackPoker::Update(double dt) {
    CUIBase::Update(dt);
    s_dDealDelay = s_dDealDelay > 0.0 ? s_dDealDelay - dt : 0.0;
    bool appeared = false;
    for (CardSlot& slot : m_slots) {
        // pending stays set after a card has appeared; it is the visible flag that keeps the slide
        // from starting again each frame.
        if (!slot.pending || slot.picture == nullptr ||
            (slot.picture->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0) {
            continue;
        }
        if (slot.delay > 0.0) {
            slot.delay -= dt;
        }
        // Tested again after the subtraction, so a card whose delay ends in this frame shows in
        // this frame.
        if (slot.delay > 0.0) {
            continue;
        }
        slot.picture->Show(true, 0.0f);
        if (Hollo3D::CBodyImage* image = slot.picture->GetBodyImage()) {
            image->TransitTo(Hollo3D::CAnimKey2D{}, kSlideSeconds, kJackPokerSlideCurve);
        }
        appeared = true;
    }
    // The total changes only when a card appears, so the marks and their sounds are not triggered
    // on every frame.
    if (!appeared) {
        return;
    }
    ShowTotal(ShownCards());
}

std::vector<int8_t> CUIJackPoker::ShownCards() const {
    std::vector<int8_t> shown;
    // Slots beyond the hand's size are ignored even if DealToSlot put a picture there. The code
    // comes from the slot, not from m_cards, so a card lying on its back is left out.
    for (size_t i = 0; i < kSlots && i < m_cards.size(); ++i) {
        const CardSlot& slot = m_slots[i];
        if (slot.picture != nullptr && (slot.picture->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0 &&
            slot.shown != kCardBack) {
            shown.push_back(slot.shown);
        }
    }
    return shown;
}

void CUIJackPoker::ShowTotal(const std::vector<int8_t>& cards) {
    const int total = HandTotal(cards);
    SetTotal(total);
    FadeWidgets({"1pBG", "r_bj"}, false);
    if (total >= 22) {
        FadeWidgets({"3pBG", "r_bu"}, true);
        if (m_bHasExit) {
            PlayOnce("bust");
        }
    } else if (total == 21 && cards.size() == 2) {
        FadeWidgets({"r_bj"}, true);
        if (m_bHasExit) {
            PlayOnce("bjBJ");
        }
    } else if (total == 21) {
        FadeWidgets({"2pBG"}, true);
    }
}

void CUIJackPoker::HideTotalMarks() {
    FadeWidgets({"1pBG", "3pBG", "2pBG", "r_bj", "r_bu"}, false);
}

void CUIJackPoker::SetTotal(int total) {
    FadeWidgets({"0pBG", "pt_t"}, total > 0);
    // At 0 the old text is left in place, so the last number fades out instead of turning into a
    // 0.
    if (total >= 1) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", total);
        SetWidgetText(Hollo3D::MakeUID("pt_t"), text);
    }
}

void CUIJackPoker::ShowBet() {
    FadeWidgets({"2chp"}, m_nBet > 0);
    char text[32];
    std::snprintf(text, sizeof text, "%d%s", static_cast<int>(m_nBet), m_bDoubled ? " x 2" : "");
    SetWidgetText(Hollo3D::MakeUID("$b_t"), text);
}

void CUIJackPoker::ShowMoney() {
    char text[32];
    std::snprintf(text, sizeof text, "$%d", static_cast<int>(m_nMoney));
    SetWidgetText(Hollo3D::MakeUID("$m_t"), text);
}

void CUIJackPoker::ShowGain(int32_t gain) {
    // A gain of 0 shows only the push mark; no amount floats away.
    if (gain == 0) {
        ShowWidget(Hollo3D::MakeUID("push"), true, 0.0f);
        return;
    }
    Hollo3D::CAnimKey2D place;
    if (gain > 0) {
        ShowWidget(Hollo3D::MakeUID("win_"), true, 0.0f);
        place.b = 0.0f;
    } else {
        ShowWidget(Hollo3D::MakeUID("lose"), true, 0.0f);
        place.g = place.b = 0.0f;
    }
    char text[32];
    // The + flag writes the sign for wins too, as in +150 or -100.
    std::snprintf(text, sizeof text, "%+d", static_cast<int>(gain));
    const uint32_t gainText = Hollo3D::MakeUID("$+-t");
    SetWidgetText(gainText, text);
    ShowWidget(gainText, true, 0.0f);
    if (m_pGainBody == nullptr) {
        return;
    }
    // The transit without duration puts the text at its start in the win or loss colour. The
    // second one then moves it off and fades it over 3 seconds; without the first, it would set
    // out from where the last gain ended.
    m_pGainBody->TransitTo(place, 0.0f, kJackPokerGainCurve);
    Hollo3D::CAnimKey2D away = place;
    away.y = kJackPokerGainRise;
    away.r = away.g = away.b = away.a = 0.0f;
    m_pGainBody->TransitTo(away, kJackPokerGainSeconds, kJackPokerGainCurve);
}

// The states none and offered hide both marks.
void CUIJackPoker::SetInsurance(int32_t state) {
    FadeWidgets({"insY"}, state == kInsuranceTaken);
    FadeWidgets({"insN"}, state == kInsuranceDeclined);
    m_nInsurance = state;
}

void CUIJackPoker::SettleInsurance(bool dealerBlackJack) {
    if (m_nInsurance != kInsuranceTaken) {
        return;
    }
    // A bet of 100 brings +100 or -50. The halving is in whole numbers, so a bet of 25 loses 12.
    // The state is left as taken, so the caller has to reset it or a second call settles again.
    const int32_t amount = dealerBlackJack ? m_nBet : -(m_nBet / 2);
    m_nMoney += amount;
    ShowMoney();
    ShowGain(amount);
}
