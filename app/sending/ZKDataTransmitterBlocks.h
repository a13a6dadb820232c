/*
 * Defines the callback signatures shared by the transmitter interfaces, the stored slots and the
 * host-control delegate. Each is a std::function and may be empty, so check it before calling, as
 * an empty one throws. Where a failure also names its media URL or device, the error comes first.
 */
#pragma once
// The callbacks of the transmitters. A failure run with no error object passes nothing.

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The name alone is enough here, since the signatures only pass a shared_ptr to it; code that uses
// the device includes its header.
class ZKPrototypeDevice;

using ZKTransmitterBlock = std::function<void()>;
using ZKTransmitterFailureBlock = std::function<void(const std::optional<plat::Error>& error)>;
using ZKReceivingMessageBlock = std::function<void(const std::string& message)>;
using ZKMediaURLBlock = std::function<void(const plat::URL& mediaURL)>;
using ZKMediaFailureBlock = std::function<void(const std::optional<plat::Error>& error, const plat::URL& mediaURL)>;
using ZKMediaTimeBlock = std::function<void(int64_t seconds)>;
using ZKVolumeChangedBlock = std::function<void(float level)>;
using ZKSplitControlSuccessBlock = std::function<void(uint64_t screenNumber, uint64_t position)>;
using ZKConnectSuccessBlock = std::function<void(const std::shared_ptr<ZKPrototypeDevice>& device)>;
using ZKConnectFailureBlock =
    std::function<void(const std::optional<plat::Error>& error, const std::shared_ptr<ZKPrototypeDevice>& device)>;
using ZKHostControlCompletionBlock = std::function<void(bool allow)>;
