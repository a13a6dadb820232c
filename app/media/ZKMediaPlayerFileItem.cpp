/*
 * Joins the Documents folder and a playlist entry's stored name into a path and a file URL,
 * without checking that the file exists.
 */
#include "app/media/ZKMediaPlayerFileItem.h"

#include "platform/foundation/Paths.h"

std::shared_ptr<ZKMediaPlayerFileItem> ZKMediaPlayerFileItem::create(std::string fileName) {
    return std::make_shared<ZKMediaPlayerFileItem>(std::move(fileName));
}

std::string ZKMediaPlayerFileItem::playableFilePath() const {
    return plat::paths::documents().string() + "/" + m_fileName;
}

plat::URL ZKMediaPlayerFileItem::playableFilePathURL() const {
    return plat::URL::fileURLWithPath(playableFilePath());
}
