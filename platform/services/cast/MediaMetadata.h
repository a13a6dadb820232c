/*
 * Holds texts by key and images in the order added, and compares by value, which is how a status
 * update is recognised as changing the metadata.
 */
#pragma once
// What a media item is: text values under the metadata keys, and images.

#include "platform/foundation/Value.h"

#include <map>
#include <string>
#include <vector>

namespace plat::cast {

// These keys are for stringForKey() and setString(); the wire uses shorter names.
inline const std::string kMetadataKeyTitle = "com.google.cast.metadata.TITLE";
inline const std::string kMetadataKeySubtitle = "com.google.cast.metadata.SUBTITLE";

struct MediaImage {
    std::string url;
    int width = 0;
    int height = 0;
    bool operator==(const MediaImage& other) const = default;
};

class MediaMetadata {
public:
    // Replaces an earlier text under the same key.
    void setString(const std::string& key, const std::string& value) { m_strings[key] = value; }
    std::string stringForKey(const std::string& key) const;
    void addImage(MediaImage image) { m_images.push_back(std::move(image)); }
    const std::vector<MediaImage>& images() const { return m_images; }

    Value toJson() const;
    static MediaMetadata fromJson(const Value& metadata);

    // The same images in another order compare unequal, whereas the order in which texts were set
    // does not matter.
    bool operator==(const MediaMetadata& other) const = default;

private:
    std::map<std::string, std::string> m_strings;
    std::vector<MediaImage> m_images;
};

}  // namespace plat::cast
