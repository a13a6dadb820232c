#pragma once
// A JSON-RPC call that expects an answer: method name, optional parameters and an id.

#include "app/receivers/ZKJSONRPCObject.h"

class ZKJSONRPCRequest : public ZKJSONRPCObject {
public:
    static std::shared_ptr<ZKJSONRPCRequest> create(const std::string& request, std::optional<plat::Value> parameters,
                                                    std::optional<plat::Value> aId);

    // The method name; nothing when a peer sent one that is not text (it then matches no handler).
    std::optional<std::string> request() const;
    // The "params" value as given; absent when there is none.
    const std::optional<plat::Value>& parameters() const { return m_parameters; }

    std::optional<plat::Data> JSONRPCData() const override;

protected:
    friend class ZKJSONRPCObject;  // parse() keeps a method value that is not text as it came

    ZKJSONRPCRequest(plat::Value request, std::optional<plat::Value> parameters, std::optional<plat::Value> aId)
        : ZKJSONRPCObject(std::move(aId)), m_request(std::move(request)), m_parameters(std::move(parameters)) {}
    std::string className() const override { return "ZKJSONRPCRequest"; }
    plat::Value methodMessage() const;

private:
    plat::Value m_request;
    std::optional<plat::Value> m_parameters;
};
