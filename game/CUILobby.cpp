/*
 * Builds three game cells from one template and keeps the third in step with the host that answers
 * on the network. Update drives two timers: one sends a ping, the other puts the cell back to
 * "Scanning" unless ShowFoundHost has reset it in time. A tap goes through DoCommand, which hosts,
 * joins, or closes the lobby with the tapped UID, and OnClose then acts on that UID. SetCell
 * reaches the widgets of a cell by adding the cell's offset to the template's UIDs.
 */
#include "game/CUILobby.h"

#include "game/CAppDice.h"
#include "game/CDiceClient.h"
#include "game/CDiceController.h"
#include "game/CUICellGame.h"
#include "game/GameMessages.h"
#include "game3d/core/CTouchTracker.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/LayoutTags.h"
#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstring>

namespace {

using Hollo3D::MakeUID;

constexpr uint32_t kLobbyIconJack = MakeUID("IM03");
constexpr uint32_t kLobbyIconDice = MakeUID("IM04");
constexpr uint32_t kLobbyTitle = MakeUID("LB01");
constexpr uint32_t kLobbySecond = MakeUID("LB02");
constexpr uint32_t kLobbyThird = MakeUID("LB03");
constexpr uint32_t kLobbyCaption = MakeUID("LB04");
constexpr uint32_t kLobbyButton = MakeUID("BT01");
// Adding 1280, five times 256, raises the second character by five: "BT01" becomes "BY01".
constexpr uint32_t kLobbyJoin = kLobbyButton + CUILobby::kCellFound;
constexpr uint32_t kLobbyHostJack = kLobbyButton + CUILobby::kCellJack;
constexpr uint32_t kLobbyHostDice = kLobbyButton + CUILobby::kCellDice;
// The same UID as kLobbyTitle, but used without an offset: the bare "LB01" leaves the game, while
// the cell titles are "LC01", "LD01" and "LG01".
constexpr uint32_t kLobbyLeave = MakeUID("LB01");
constexpr uint32_t kLobbyLogo = MakeUID("t_LU");
constexpr uint32_t kLobbySettings = MakeUID("sett");
constexpr uint32_t kLobbyHeading = MakeUID("titl");
constexpr uint32_t kLobbyVersion = MakeUID("Ver0");
constexpr uint32_t kLobbyName = MakeUID("t_my");
constexpr uint32_t kLobbyDebugTaps = 5;

// A text widget of 200 x 32 at the point, touchable or not.
void AddCornerText(Hollo3D::CWinUI& window, uint32_t uid, const char* text, float x, float y, bool touchable) {
    Hollo3D::CWidgetText* widget = window.AddWidgetText(uid, 200, 32, text);
    if (widget == nullptr) {
        return;
    }
    widget->SetPos(x, y);
    if (touchable) {
        widget->m_nFlags |= Hollo3D::CWidget::WIDGET_TOUCHABLE;
    } else {
        widget->m_nFlags &= ~Hollo3D::CWidget::WIDGET_TOUCHABLE;
    }
}

}  // namespace

CUILobby::CUILobby() : CUIBase("data_lumo/ui/DuvoReveLobby/DuvoReveLobby_1.json") {
    for (uint32_t uid : {kLobbyHeading, kLobbyLogo}) {
        if (Hollo3D::CWidget* widget = GetWidget(uid)) {
            widget->m_nFlags |= Hollo3D::CWidget::WIDGET_TOUCHABLE;
        }
    }
    CAppDice* app = CAppDice::GetApp();
    AddCornerText(*this, kLobbyName, app != nullptr ? app->m_strPlayerName.c_str() : "", 1080.0f, 96.0f, false);
    AddCornerText(*this, kLobbyVersion, CAppDice::GetVersion(), 1080.0f, 64.0f, true);
    ShowWidget(kLobbyButton, false, 0.0f);
    m_pCell = new CUICellGame();
    const struct {
        uint32_t frame;
        uint32_t offset;
    } cells[] = {{MakeUID("PG02"), kCellJack}, {MakeUID("PG03"), kCellDice}, {MakeUID("PG01"), kCellFound}};
    for (const auto& cell : cells) {
        const Hollo3D::CWidget* frame = GetWidget(cell.frame);
        const float x = frame != nullptr ? frame->m_fX : 0.0f;
        const float y = frame != nullptr ? frame->m_fY : 0.0f;
        // The copies take the template's UIDs plus the offset and are shifted by the frame's
        // position, so one template serves all three cells. If the frame is missing, its cell is
        // not shifted.
        CloneWidgets(m_pCell->m_children, cell.offset, x, y);
    }
    SetCell(kCellJack, "Black Jack", "Players: 1-6", nullptr, "Host");
    SetCell(kCellDice, "Liar's Dice", "Players: 2-6", nullptr, "Host");
    SetCell(kCellFound, "Scanning", nullptr, nullptr, nullptr);
    for (const char* uid : {"PG02", "PG03", "PG01", "IM01"}) {
        SetWidgetOrder(MakeUID(uid), false);
    }
}

CUILobby::~CUILobby() {
    delete m_pCell;
}

// A null text hides its widget, so one call sets the whole look of a cell. The icon follows from
// the title by exact comparison: "Scanning" matches neither game and shows no icon.
void CUILobby::SetCell(uint32_t offset, const char* title, const char* second, const char* third, const char* caption) {
    const bool jack = title != nullptr && std::strcmp(title, "Black Jack") == 0;
    const bool dice = title != nullptr && std::strcmp(title, "Liar's Dice") == 0;
    ShowWidget(kLobbyIconJack + offset, jack, 0.0f);
    ShowWidget(kLobbyIconDice + offset, dice, 0.0f);
    ShowWidget(kLobbyTitle + offset, title != nullptr, 0.0f);
    if (title != nullptr) {
        SetWidgetText(kLobbyTitle + offset, title);
    }
    ShowWidget(kLobbySecond + offset, second != nullptr, 0.0f);
    // The third line depends on the second: given alone it stays hidden and its text is not
    // written.
    ShowWidget(kLobbyThird + offset, second != nullptr && third != nullptr, 0.0f);
    if (second != nullptr) {
        SetWidgetText(kLobbySecond + offset, second);
        if (third != nullptr) {
            SetWidgetText(kLobbyThird + offset, third);
        }
    }
    ShowWidget(kLobbyButton + offset, caption != nullptr, 0.0f);
    ShowWidget(kLobbyCaption + offset, caption != nullptr, 0.0f);
    // A caption alone is enough to show the button, but the caption's text changes only when there
    // is a second line too.
    if (caption != nullptr && second != nullptr) {
        SetWidgetText(kLobbyCaption + offset, caption);
    }
}

void CUILobby::ShowFoundHost(const char* advertisement) {
    ShowWidget(kLobbyIconJack + kCellFound, true, 0.0f);
    ShowWidget(kLobbyIconDice + kCellFound, true, 0.0f);
    // The first two characters name the game, the third is the player count and the fourth the
    // state of the room, so a shorter text cannot be read and counts as no host.
    if (advertisement == nullptr || std::strlen(advertisement) < 4) {
        SetCell(kCellFound, "Scanning", nullptr, nullptr, nullptr);
        EnableWidget(kLobbyJoin, false);
        return;
    }
    const char* title = nullptr;
    if (std::strncmp(advertisement, "BJ", 2) == 0) {
        title = "Black Jack";
    } else if (std::strncmp(advertisement, "LD", 2) == 0) {
        title = "Liar's Dice";
    }
    // Restarts the 3 s wait, so a host that keeps answering keeps the cell from falling back to
    // "Scanning".
    m_fScanTimer = 0.0;
    // A dot marks a closed room: "LD2.Liar's Dice" gives "2 Players in game..." and a disabled
    // Join, "LD26Liar's Dice" gives "2/6 Players" and an enabled one.
    const bool open = advertisement[3] != '.';
    const std::string line = GameMessages::PlayerCountLine(advertisement);
    SetCell(kCellFound, title, line.c_str(), nullptr, "Join");
    // A button changes its look only with its state while shown: a Join disabled while hidden
    // ("Scanning") takes the disabled look once shown through a change of state.
    EnableWidget(kLobbyJoin, true);
    EnableWidget(kLobbyJoin, title != nullptr && open);
}

void CUILobby::Update(double dt) {
    CUIBase::Update(dt);
    m_fPingTimer += dt;
    m_fScanTimer += dt;
    CDiceClient* client = CAppDice::GetClient();
    // The timer is reset only when a ping is sent, so after a wait for an open lobby or for a
    // client the first chance pings at once.
    if (m_fPingTimer > kPingSeconds && IsOpen(false) && client != nullptr) {
        client->PingLan(CAppDice::kHostPort);
        m_fPingTimer = 0.0;
    }
    if (m_fScanTimer > kScanSeconds) {
        m_fScanTimer = 0.0;
        ShowFoundHost(nullptr);
    }
}

void CUILobby::DoCommand(Hollo3D::CWidget* widget) {
    // The log line below comes before the checks, so a null widget is logged as UID 0.
    const uint32_t uid = widget != nullptr ? widget->m_nUID : 0;
    plat::logDebugf("DoCommand(%s:#%03d), LongPress(%5.3f sec)", Hollo3D::UIDText(uid).text, m_nCommands++,
                    widget != nullptr ? widget->m_dPressTimer : 0.0);
    if (!PlayCommandSound(widget)) {
        return;
    }
    CAppDice* app = CAppDice::GetApp();
    if (app == nullptr) {
        return;
    }
    if (uid == kLobbyHostJack || uid == kLobbyHostDice) {
        // The code must be in place before OccupyTV, since the host is started from the answer to
        // it. The copy takes the size of m_gameCode, which must not exceed the literal's five
        // bytes, closing zero included.
        std::memcpy(app->m_gameCode, uid == kLobbyHostJack ? "BJ--" : "LD--", sizeof app->m_gameCode);
        // The receiver's answer starts the host (CThreadWait::StartHostThread) or explains a refusal.
        CAppDice::GetController()->OccupyTV(true);
    } else if (uid == kLobbyJoin) {
        if (CDiceClient* client = CAppDice::GetClient()) {
            client->Connect(true);
        }
        app->GoRoomClient();
    } else if (uid == kLobbyLeave || uid == kLobbyLogo || uid == kLobbySettings) {
        Close(static_cast<int>(uid), true);
    } else if (uid == kLobbyHeading) {
        const Hollo3D::CTouchTracker* tracker = app->FindTouchOfWidget(widget);
        // Only the fifth tap itself counts, not the sixth. Another series of five flips the debug
        // windows and the preview back, while the touch display stays on.
        if (tracker != nullptr && tracker->m_nTapCount == kLobbyDebugTaps) {
            Hollo3D::RenderFlags |= Hollo3D::RENDER_SHOW_TOUCHES;
            Hollo3D::RenderFlags ^= Hollo3D::RENDER_DEBUG_WINDOWS;
            CAppDice::s_bPreview = CAppDice::s_bPreview != 0 ? 0 : 1;
        }
    } else if (uid == kLobbyVersion) {
        if (CAppDice::s_bPreview != 0) {
            CAppDice::GetController()->SendFrame(app->m_texFrame);
        }
    }
}

void CUILobby::OnClose() {
    CUIBase::OnClose();
    if (m_nResult == static_cast<int32_t>(kLobbyLeave) || m_nResult == static_cast<int32_t>(kLobbyLogo)) {
        CAppDice::ExitDuvoReve();
    } else if (m_nResult == static_cast<int32_t>(kLobbySettings)) {
        // The game has no settings screen: without the lobby nothing would be left to tap.
        Open(true, true, true);
    }
}
