/*
 * Converts a media item to and from the JSON used in load requests and status replies. Reading is
 * lenient: a member that is missing or of the wrong type gets a default.
 */
#include "platform/services/cast/MediaInformation.h"

namespace plat::cast {

namespace {

// Indexed by the value of MediaStreamType, so the order must match the enum; fromJson() searches
// the same table with a fixed bound of 3.
const char* const kStreamTypes[] = {"NONE", "BUFFERED", "LIVE"};

}  // namespace

Value MediaInformation::toJson() const {
    Value json(Json::objectValue);
    json["contentId"] = contentID;
    json["streamType"] = kStreamTypes[int(streamType)];
    json["contentType"] = contentType;
    json["metadata"] = metadata.toJson();
    // Zero means no known duration and is left out; fromJson() turns the missing member back into
    // 0.
    if (streamDuration > 0) {
        json["duration"] = streamDuration;
    }
    if (!customData.isNull()) {
        json["customData"] = customData;
    }
    return json;
}

MediaInformation MediaInformation::fromJson(const Value& json) {
    MediaInformation media;
    if (!json.isObject()) {
        return media;
    }
    media.contentID = json["contentId"].isString() ? json["contentId"].asString() : "";
    media.contentType = json["contentType"].isString() ? json["contentType"].asString() : "";
    // An unknown text matches nothing and leaves the type at None.
    for (int type = 0; type < 3; ++type) {
        if (json["streamType"].isString() && json["streamType"].asString() == kStreamTypes[type]) {
            media.streamType = MediaStreamType(type);
        }
    }
    media.metadata = MediaMetadata::fromJson(json["metadata"]);
    media.streamDuration = json["duration"].isNumeric() ? json["duration"].asDouble() : 0.0;
    media.customData = json["customData"];
    return media;
}

}  // namespace plat::cast
