/*
 * Frees an owned grid on destruction or replacement, and leaves alone one whose ownership was
 * taken away.
 */
#include "engine/2d/TMXLayerInfo.h"

#include <cstdlib>

namespace lumo2d {

TMXLayerInfo::~TMXLayerInfo() {
    if (m_ownTiles) {
        std::free(m_tiles);
    }
}

void TMXLayerInfo::adoptTiles(uint32_t* tiles) {
    if (m_ownTiles) {
        std::free(m_tiles);
    }
    m_tiles = tiles;
    m_ownTiles = true;
}

}  // namespace lumo2d
