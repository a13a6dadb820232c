/*
 * Translates between the metadata keys used in the program and the short member names on the wire,
 * with one table serving both directions. Texts under keys outside that table stay local: they can
 * be set and read, but are not sent.
 */
#include "platform/services/cast/MediaMetadata.h"

namespace plat::cast {

namespace {

// The metadata keys and their member names on the wire.
const std::pair<const std::string*, const char*> kWireNames[] = {{&kMetadataKeyTitle, "title"},
                                                                 {&kMetadataKeySubtitle, "subtitle"}};

}  // namespace

// A missing key and a stored empty text look the same to the caller.
std::string MediaMetadata::stringForKey(const std::string& key) const {
    auto found = m_strings.find(key);
    return found == m_strings.end() ? std::string() : found->second;
}

Value MediaMetadata::toJson() const {
    Value json(Json::objectValue);
    json["metadataType"] = 0;
    for (const auto& [key, wire] : kWireNames) {
        // Only texts that were set are written; one set to an empty string still goes out.
        auto found = m_strings.find(*key);
        if (found != m_strings.end()) {
            json[wire] = found->second;
        }
    }
    if (!m_images.empty()) {
        Value images(Json::arrayValue);
        for (const auto& image : m_images) {
            Value entry(Json::objectValue);
            entry["url"] = image.url;
            entry["width"] = image.width;
            entry["height"] = image.height;
            images.append(entry);
        }
        json["images"] = images;
    }
    return json;
}

MediaMetadata MediaMetadata::fromJson(const Value& json) {
    MediaMetadata metadata;
    if (!json.isObject()) {
        return metadata;
    }
    for (const auto& [key, wire] : kWireNames) {
        if (json[wire].isString()) {
            metadata.m_strings[*key] = json[wire].asString();
        }
    }
    // With no "images" member the loop does not run. An entry without a text "url" is skipped,
    // while a missing width or height becomes 0.
    for (const auto& entry : json["images"]) {
        if (entry.isObject() && entry["url"].isString()) {
            metadata.m_images.push_back({entry["url"].asString(), entry["width"].isInt() ? entry["width"].asInt() : 0,
                                         entry["height"].isInt() ? entry["height"].asInt() : 0});
        }
    }
    return metadata;
}

}  // namespace plat::cast
