/*
 * Maps a gid to its tile's pixel rectangle by counting the columns that fit the image width, then
 * splitting the tile's index into column and row.
 */
#include "engine/2d/TMXTilesetInfo.h"

#include "engine/2d/TMXGid.h"

#include <cmath>

namespace lumo2d {

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    const uint32_t id = (gid & kTMXTileGidMask) - m_firstGid;
    const double stride = static_cast<double>(m_tileSize.width) + m_spacing;
    // The last column needs no spacing after it, hence the added m_spacing. Width 70, margin 1,
    // spacing 2 and tiles of 32 give floor(70 / 34) = 2 columns; index 3 then lands at x = 1 + 34
    // = 35.
    const double columns = std::floor((static_cast<double>(m_imageSize.width) - 2.0 * m_margin + m_spacing) / stride);
    // Written as a negation so that NaN, from 0 / 0 when the stride is zero, also returns the
    // empty rectangle.
    if (!(columns >= 1.0)) {
        return {};
    }
    // Converting a double beyond the uint32_t range is undefined, so huge or infinite counts are
    // capped first.
    const uint32_t wholeColumns = columns >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(columns);
    const double x = m_margin + static_cast<double>(id % wholeColumns) * stride;
    const double y =
        m_margin + static_cast<double>(id / wholeColumns) * (static_cast<double>(m_tileSize.height) + m_spacing);
    return {static_cast<float>(x), static_cast<float>(y), m_tileSize.width, m_tileSize.height};
}

}  // namespace lumo2d
