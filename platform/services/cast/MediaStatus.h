#pragma once
// The state of the media session of a media receiver, from its last status.

#include "platform/services/cast/MediaInformation.h"

#include <cstdint>
#include <optional>

namespace plat::cast {

enum class MediaPlayerState { Unknown = 0, Idle = 1, Playing = 2, Paused = 3, Buffering = 4 };

struct MediaStatus {
    int64_t mediaSessionID = 0;
    MediaPlayerState playerState = MediaPlayerState::Unknown;
    double streamPosition = 0.0;
    double playbackRate = 1.0;
    double volume = 1.0;
    bool isMuted = false;
    std::string idleReason;
    MediaInformation mediaInformation;

    // One entry of a MEDIA_STATUS "status" list; `previous` fills what the entry leaves out (a
    // status without "media" keeps the item already known).
    static std::optional<MediaStatus> fromJson(const Value& status, const std::optional<MediaStatus>& previous);
};

}  // namespace plat::cast
