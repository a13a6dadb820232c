/*
 * Installs one process-wide ffmpeg log callback that formats each message into a line of the debug
 * log.
 */
#include "platform/media/MediaLibraryLog.h"

#include "platform/foundation/Log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>
#include <string>

namespace plat::media {

namespace {

void toDebugLog(void* context, int level, const char* format, va_list args) {
    // ffmpeg hands a custom callback messages of every level, so the filtering happens here;
    // larger numbers are more verbose.
    if (level > av_log_get_level()) {
        return;
    }
    char line[1024];
    int prefix = 1;
    av_log_format_line(context, level, format, args, line, sizeof line, &prefix);
    std::string text(line);
    // Messages usually carry their own line end; one that is nothing else is dropped.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (!text.empty()) {
        plat::logDebug("ffmpeg: " + text);
    }
}

}  // namespace

void routeMediaLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(toDebugLog); });
}

}  // namespace plat::media
