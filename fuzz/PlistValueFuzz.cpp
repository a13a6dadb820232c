// Property lists read into engine values, as sprite sheets, particle files and animations load.

#include "engine/platform/PropertyListValue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumo2d::Data bytes;
    bytes.copy(data, int64_t(size));
    const auto value = lumo2d::PropertyListValue::read(bytes);
    if (value.getType() == lumo2d::Value::Type::MAP) {
        (void)lumo2d::PropertyListValue::toXML(value.asValueMap());
    }
    return 0;
}
