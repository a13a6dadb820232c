#pragma once
// A media item to load: where it is, its kind, and what it is.

#include "platform/services/cast/MediaMetadata.h"

#include <string>

namespace plat::cast {

enum class MediaStreamType { None = 0, Buffered = 1, Live = 2 };

struct MediaInformation {
    std::string contentID;
    MediaStreamType streamType = MediaStreamType::None;
    std::string contentType;
    MediaMetadata metadata;
    double streamDuration = 0.0;
    Value customData;

    Value toJson() const;
    static MediaInformation fromJson(const Value& media);

    bool operator==(const MediaInformation& other) const = default;
};

}  // namespace plat::cast
