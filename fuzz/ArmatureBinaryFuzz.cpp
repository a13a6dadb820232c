// Armature files of the animation editor in the binary UI container: read into records and
// registered, then every record dropped before the next input.

#include "fuzz/ArmatureFuzzRead.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzarmature::read(data, size, fuzzarmature::Form::Binary);
    return 0;
}
