#pragma once
// Serves the picture downloads of support-list entries.

#include <memory>
#include <string>

class ZKLumoraSupportListObject;

inline const std::string kZKSupportListIconLink = "icon_link";
inline const std::string kZKSupportListDisplayLink = "display_link";

class ZKLumoraSupportListObjectDelegate {
public:
    virtual ~ZKLumoraSupportListObjectDelegate() = default;
    // Fetches the picture of `command` ("icon_link" or "display_link") for the entry and hands it
    // back through setIconImage or setGuideImage; a guide picture is then uploaded by the entry.
    virtual void downloadImage(const std::string& /*command*/,
                               const std::shared_ptr<ZKLumoraSupportListObject>& /*via*/) {}
    virtual bool respondsToDownloadImage() const { return false; }
};
