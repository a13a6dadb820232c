// The binary UI container: bound as a file and every node it reaches read.

#include "engine/studio/fuzz/UibFuzzWalk.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumostudio::fuzz::walkUibFile(data, size);
    return 0;
}
