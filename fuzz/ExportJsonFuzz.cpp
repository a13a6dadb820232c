// UI editor files in JSON (".json", ".ExportJson") turned into a tree of widgets by the studio's
// reader: every widget reader, its options and image names (resolved against the file's folder),
// the tree dropped after each input.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/studio/GUIReader.h"
#include "fuzz/FuzzFile.h"
#include "fuzz/HeadlessGl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgl::makeCurrent();
    const std::string file = fuzzfile::write(data, size, ".ExportJson");
    (void)lumostudio::GUIReader::getInstance()->widgetFromJsonFile(file.c_str());
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
