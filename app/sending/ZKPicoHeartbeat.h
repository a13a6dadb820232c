#pragma once
// The keep-alive command: tag 4, no parameter block, no payload.

#include "app/sending/ZKPicoCommand.h"

class ZKPicoHeartbeat : public ZKPicoCommand {
public:
    ZKPicoHeartbeat() : ZKPicoCommand(ZKPicoTag::PICO_HEARTBEAT, 0) {}

protected:
    std::string className() const override { return "ZKPicoHeartbeat"; }
};
