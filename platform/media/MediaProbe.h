#pragma once
// Whether a media file can be played: ffmpeg opens it (the "file" protocol only), reads its
// streams and finds a sound or picture stream it has a decoder for. Reads the head of the file,
// decodes nothing; call it off the main thread for files of any size.

#include <filesystem>

namespace plat::media {

bool isPlayableMediaFile(const std::filesystem::path& file);

}  // namespace plat::media
