#pragma once
// A JSON-RPC call that expects no answer. It is a request without an id: its id stays absent and
// is never written.

#include "app/receivers/ZKJSONRPCRequest.h"

class ZKJSONRPCNotification : public ZKJSONRPCRequest {
public:
    static std::shared_ptr<ZKJSONRPCNotification> create(const std::string& request, std::optional<plat::Value> params);

    void setAId(std::optional<plat::Value>) override {}
    std::optional<plat::Data> JSONRPCData() const override;

protected:
    friend class ZKJSONRPCObject;

    ZKJSONRPCNotification(plat::Value request, std::optional<plat::Value> params)
        : ZKJSONRPCRequest(std::move(request), std::move(params), std::nullopt) {}
    std::string className() const override { return "ZKJSONRPCNotification"; }
};
