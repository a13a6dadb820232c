// Tile maps (TMX) read from a file into their records: orientation, tilesets, layers with their
// decoded grids (XML, base64, gzip, zlib), object groups and properties.

#include "engine/2d/TMXMapInfo.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)lumo2d::TMXMapInfo::create(fuzzfile::write(data, size, ".tmx"));
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
