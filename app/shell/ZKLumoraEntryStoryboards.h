#pragma once
// The two entry storyboards, "ZKLumoraEntryViewController_iPad" and "_iPhone". Until the main
// screen is built, their initial screen is a placeholder that shows the app's name.

#include <string>

namespace ZKLumoraEntryStoryboards {

inline const std::string kPadStoryboard = "ZKLumoraEntryViewController_iPad";
inline const std::string kPhoneStoryboard = "ZKLumoraEntryViewController_iPhone";
inline const std::string kInitialIdentifier = "ZKLumoraGridEntryViewController";

// Registers each of the two that is not registered yet.
void registerStoryboards();

}  // namespace ZKLumoraEntryStoryboards
