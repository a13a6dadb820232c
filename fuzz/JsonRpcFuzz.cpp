// JSON-RPC 2.0 texts as the receivers' channels and the screen box's HTTP bodies deliver them:
// each read into a request, notification or response, then written back out.

#include "app/receivers/ZKJSONRPCObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<plat::Error> error;
    const auto object = ZKJSONRPCObject::parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (object) {
        (void)object->description();
        (void)object->JSONRPCMessage();
    }
    return 0;
}
