#pragma once
// URL helpers of the media screens: equality that lets two spellings of one file match, and the
// movie and audio tests by the path's extension (query and fragment play no part).

#include "platform/foundation/URL.h"

namespace Zorkon {

// Equal texts, or two file URLs with equal paths.
bool isEqualToURL(const plat::URL& url, const plat::URL& other);
bool isMovieURL(const plat::URL& url);
bool isAudioURL(const plat::URL& url);

}  // namespace Zorkon
