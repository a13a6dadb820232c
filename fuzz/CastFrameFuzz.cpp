// Cast messages as the sender reads them: the length-prefixed frames cut from a stream delivered
// in pieces (the first byte sets the piece size), then each text payload read as the receiver's
// status (its applications) and by the media channel.

#include "platform/foundation/Value.h"
#include "platform/services/cast/ApplicationMetadata.h"
#include "platform/services/cast/CastFrameReader.h"
#include "platform/services/cast/MediaControlChannel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void readCastPayload(const plat::cast::CastMessage& message) {
    if (message.payloadType != plat::cast::CastMessage::PayloadType::String) {
        return;
    }
    if (const auto json = plat::parseJson(message.payloadUtf8); json && json->isObject()) {
        const auto& status = (*json)["status"];
        const auto& applications = status.isObject() ? status["applications"] : status;
        if (status.isObject() && applications.isArray()) {
            for (const auto& application : applications) {
                (void)plat::cast::ApplicationMetadata::fromJson(application);
            }
        }
    }
    plat::cast::MediaControlChannel channel;
    channel.didReceiveTextMessage(message.payloadUtf8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t piece = size_t(data[0]) + 1;
    plat::cast::CastFrameReader reader;
    std::vector<plat::cast::CastMessage> messages;
    for (size_t at = 1; at < size && !reader.failed(); at += piece) {
        reader.append(data + at, std::min(piece, size - at), messages);
    }
    for (const auto& message : messages) {
        readCastPayload(message);
    }
    return 0;
}
