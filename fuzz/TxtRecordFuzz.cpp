// The TXT record of a resolved multicast DNS service, as the Cast and screen-box scanners read it.

#include "platform/net/NetService.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto record = plat::net::NetService::dictionaryFromTXTRecordData(plat::Data(data, data + size));
    // What was read must write back.
    (void)plat::net::NetService::dataFromTXTRecordDictionary(record);
    return 0;
}
