/*
 * Reads one media status entry, filling gaps with defaults and, within one session, with the media
 * description already known.
 */
#include "platform/services/cast/MediaStatus.h"

namespace plat::cast {

std::optional<MediaStatus> MediaStatus::fromJson(const Value& json, const std::optional<MediaStatus>& previous) {
    // Without a session id no command could address the item, so the entry counts as no status.
    if (!json.isObject() || !json["mediaSessionId"].isIntegral()) {
        return std::nullopt;
    }
    MediaStatus status;
    status.mediaSessionID = json["mediaSessionId"].asInt64();
    // A status may omit "media". If session 7 was described before and a new status for 7 has
    // none, the old description stays; a status for session 8 starts with an empty one.
    if (previous && previous->mediaSessionID == status.mediaSessionID) {
        status.mediaInformation = previous->mediaInformation;
    }
    static const std::pair<const char*, MediaPlayerState> states[] = {{"IDLE", MediaPlayerState::Idle},
                                                                      {"PLAYING", MediaPlayerState::Playing},
                                                                      {"PAUSED", MediaPlayerState::Paused},
                                                                      {"BUFFERING", MediaPlayerState::Buffering}};
    for (const auto& [text, state] : states) {
        if (json["playerState"].isString() && json["playerState"].asString() == text) {
            status.playerState = state;
        }
    }
    status.streamPosition = json["currentTime"].isNumeric() ? json["currentTime"].asDouble() : 0.0;
    // A rate of 1.0 lets the estimated position advance in real time when none is given.
    status.playbackRate = json["playbackRate"].isNumeric() ? json["playbackRate"].asDouble() : 1.0;
    if (json["volume"].isObject()) {
        status.volume = json["volume"]["level"].isNumeric() ? json["volume"]["level"].asDouble() : 1.0;
        status.isMuted = json["volume"]["muted"].isBool() && json["volume"]["muted"].asBool();
    }
    status.idleReason = json["idleReason"].isString() ? json["idleReason"].asString() : "";
    // Comes after the carry-over, so a description that was sent replaces the old one whole rather
    // than being merged.
    if (json["media"].isObject()) {
        status.mediaInformation = MediaInformation::fromJson(json["media"]);
    }
    return status;
}

}  // namespace plat::cast
