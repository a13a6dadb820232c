#pragma once
// The media libraries' (ffmpeg's) own messages, such as a truncated film's "moov atom not found",
// go to the app's debug log instead of standard error: the app says what failed in its own words.
// Every piece that opens a film or a song routes them first.

namespace plat::media {

void routeMediaLibraryLog();

}  // namespace plat::media
