#pragma once
// The lobby: host Black Jack or Liar's Dice, join the host that answers the lobby's pings, or
// leave the game. Three copies of the game cell stand on the lobby's frames; the found-host cell
// reads "Scanning" until a host answers and again once none has for 3 s.

#include "game/CUIBase.h"

#include <cstdint>

class CUICellGame;

class CUILobby : public CUIBase {
public:
    // UID offsets of the three cells: one, two and five codes up in the second character.
    static constexpr uint32_t kCellJack = 256;
    static constexpr uint32_t kCellDice = 512;
    static constexpr uint32_t kCellFound = 1280;
    static constexpr double kPingSeconds = 1.0;
    static constexpr double kScanSeconds = 3.0;

    CUILobby();
    ~CUILobby() override;
    CUILobby(const CUILobby&) = delete;
    CUILobby& operator=(const CUILobby&) = delete;

    // Fills the cell at the UID offset; texts may be null (see the rules in the source).
    void SetCell(uint32_t offset, const char* title, const char* second, const char* third, const char* caption);
    // A host's advertisement ("BJ36Black Jack"), or null for "Scanning"; "Join" is enabled only
    // for a known game whose room is open.
    void ShowFoundHost(const char* advertisement);

    void Update(double dt) override;
    void DoCommand(Hollo3D::CWidget* widget) override;
    void OnClose() override;

private:
    CUICellGame* m_pCell = nullptr;  // owned
    double m_fPingTimer = 0.0;
    double m_fScanTimer = 0.0;
    int m_nCommands = 0;
};
