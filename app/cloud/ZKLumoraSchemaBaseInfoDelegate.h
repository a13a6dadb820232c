#pragma once
// Where a record controller hands back a finished record: the envelope to upload, or for the
// receiver-information record the receiver's own JSON object; nothing when there is no record.

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>

class ZKSchemaBaseInfoController;

class ZKLumoraSchemaBaseInfoDelegate {
public:
    virtual ~ZKLumoraSchemaBaseInfoDelegate() = default;
    virtual void didInfoControllerFinishUpdate(const std::shared_ptr<ZKSchemaBaseInfoController>& controller,
                                               const std::optional<plat::Value>& Object) = 0;
};
