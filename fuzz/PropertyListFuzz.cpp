// XML property lists as the bundle and the app's settings read them.

#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto value = plat::PropertyList::read(plat::Data(data, data + size));
    if (value) {
        (void)value->toStyledString();
    }
    return 0;
}
