// Projector commands as the phone reads them: an 8-byte prefix announcing the command length,
// then the command, read by its tag as a request, a notification, a media request or a query.

#include "app/sending/ZKPicoCommand.h"
#include "app/sending/ZKPicoFrame.h"
#include "app/sending/ZKPicoMediaStreamingCommand.h"
#include "app/sending/ZKPicoNotification.h"
#include "app/sending/ZKPicoQueryInfoCommand.h"
#include "app/sending/ZKPicoRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void readProjectorCommand(std::span<const uint8_t> bytes) {
    const auto command = ZKPicoCommand::fromData(bytes);
    (void)command.description();
    if (command.hasTag(ZKPicoTag::PICO_REQUEST)) {
        const auto request = ZKPicoRequest::fromData(bytes);
        (void)request.description();
    } else if (command.hasTag(ZKPicoTag::PICO_NOTIFICATION)) {
        (void)ZKPicoNotification::fromData(bytes).description();
    } else if (command.hasTag(ZKPicoTag::PICO_AV_STREAM_CMD)) {
        (void)ZKPicoMediaStreamingCommand::fromData(bytes).description();
    } else if (command.hasTag(ZKPicoTag::PICO_QUERY_INFO)) {
        (void)ZKPicoQueryInfoCommand::fromData(bytes).description();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    if (size < ZKPicoFrame::kPrefixLength) {
        return 0;
    }
    const auto length = ZKPicoFrame::commandLength(input.first(ZKPicoFrame::kPrefixLength));
    if (!length) {
        return 0;
    }
    const auto rest = input.subspan(ZKPicoFrame::kPrefixLength);
    const auto command = rest.first(std::min<size_t>(*length, rest.size()));
    // The sender skips a command shorter than its header.
    if (command.size() >= ZKPicoCommand::kHeaderLength) {
        readProjectorCommand(command);
    }
    return 0;
}
