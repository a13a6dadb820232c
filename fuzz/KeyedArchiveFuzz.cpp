// Keyed archives as the receiver list stores them: every kind of receiver record made again from
// the bytes, then read back field by field.

#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKScreenDevice.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The records register themselves from file statics a static link may leave out.
    static const bool kinds =
        ZKRegisterArchivedRecord<ZKGenericDevice>() && ZKRegisterArchivedRecord<ZKRemoteHost>() &&
        ZKRegisterArchivedRecord<ZKProjectorDevice>() && ZKRegisterArchivedRecord<ZKScreenDevice>() &&
        ZKRegisterArchivedRecord<ZKChromecastDevice>() && ZKRegisterArchivedRecord<ZKDemoDevice>() &&
        ZKRegisterArchivedRecord<ZKOfflineDevice>() && ZKRegisterArchivedRecord<ZKPrototypeDevice>();
    (void)kinds;
    const auto record =
        plat::KeyedUnarchiver::unarchiveObjectWithData<ZKPrototypeDevice>(plat::Data(data, data + size));
    if (record) {
        (void)record->className();
        (void)record->ipAddress();
        (void)record->parameters();
        if (auto generic = std::dynamic_pointer_cast<ZKGenericDevice>(record)) {
            (void)generic->remoteHost();
        }
    }
    return 0;
}
