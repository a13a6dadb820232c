#include "engine/studio/fuzz/UibFuzzWalk.h"

#include "engine/studio/UibLoader.h"

#include <cstring>

namespace lumostudio::fuzz {

namespace {

// Counts the node and those under it; the text lengths go into checksum so no read is left out.
size_t walkUibNode(const UibLoader& loader, const UibNode& node, int depth, size_t& checksum) {
    checksum += size_t(node.getType(&loader));
    checksum += std::strlen(node.getName(&loader)) + std::strlen(node.getValue(&loader));
    size_t count = 1;
    if (depth >= UibLoader::kMaxDepth) {
        return count;
    }
    const UibNode* children = node.getChildArray(&loader);
    for (int i = 0; i < node.getChildNum(); ++i) {
        count += walkUibNode(loader, children[i], depth + 1, checksum);
    }
    return count;
}

}  // namespace

size_t walkUibFile(const uint8_t* data, size_t size) {
    UibLoader loader;
    if (!loader.loadBuffer(data, size)) {
        return 0;
    }
    size_t checksum = 0;
    const size_t count = walkUibNode(loader, *loader.getRootNode(), 1, checksum);
    volatile size_t sink = checksum;
    (void)sink;
    return count;
}

}  // namespace lumostudio::fuzz
