#pragma once
// Copies a picked movie out of the library the way the image picker hands movies over: remuxed,
// without re-encoding, into "<tmp>/trim.<random>.mov". When the container cannot hold one of the
// file's streams the file is copied as it is, keeping its extension. Errors use the domain
// "plat.media.MovieExport".

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <filesystem>
#include <optional>

namespace plat::media {

std::optional<URL> exportMovie(const std::filesystem::path& source, Error* error = nullptr);

}  // namespace plat::media
