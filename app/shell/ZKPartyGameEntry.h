#pragma once
// The main screen's way into the party game, which lives in a layer above the screens: the
// program installs the game's entry at start-up. It builds and presents the game and returns the
// game's screen, which the caller keeps. With nothing installed there is no game to open.

#include <functional>
#include <memory>

class ZKPartyGameEntry {
public:
    using CreateDuvoReve = std::function<std::shared_ptr<void>()>;

    static void setCreateDuvoReve(CreateDuvoReve entry);
    // The game's screen, or null when no entry is installed.
    static std::shared_ptr<void> createDuvoReve();
};
