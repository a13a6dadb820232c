#pragma once
// The music feature's storyboard, opened by the main screen's "showMusicPlaylist": a navigation
// controller over the music player, which pushes the editing screen ("mainToEdit"), which pushes
// the adding screen ("editToAdd"); each comes back by an unwind ("addToEdit", "editToMain").

#include <string>

namespace ZKMusicPlayerStoryboard {

inline const std::string kNavigationIdentifier = "musicPlayerNavigation";
inline const std::string kMainIdentifier = "ZKMusicPlayerMainViewController";
inline const std::string kEditingIdentifier = "ZKMusicPlayerEditingViewController";
inline const std::string kAddingIdentifier = "ZKMusicPlayerAddingViewController";
inline const std::string kMainToEditSegue = "mainToEdit";
inline const std::string kEditToAddSegue = "editToAdd";
inline const std::string kEditToMainSegue = "editToMain";
inline const std::string kAddToEditSegue = "addToEdit";
inline const std::string kReturnedToPlaylist = "returnedToPlaylist:";
inline const std::string kReturnedToEdit = "returnedToEdit:";

// Registers it once under the name the main screen's segue looks for.
void registerStoryboard();

}  // namespace ZKMusicPlayerStoryboard
