/*
 * Compares URLs by their text first and by path second, and hands the path alone to
 * ZKStringUtility for the file type tests.
 */
#include "app/media/ZorkonURL.h"

#include "app/receivers/ZKStringUtility.h"

namespace Zorkon {

bool isEqualToURL(const plat::URL& url, const plat::URL& other) {
    if (url.absoluteString() == other.absoluteString()) {
        return true;
    }
    // Web URLs with equal paths may still differ in host or query, so they never match here.
    return url.isFileURL() && other.isFileURL() && url.path() == other.path();
}

bool isMovieURL(const plat::URL& url) {
    return ZKStringUtility::isMovieFile(url.path());
}

bool isAudioURL(const plat::URL& url) {
    return ZKStringUtility::isAudioFile(url.path());
}

}  // namespace Zorkon
