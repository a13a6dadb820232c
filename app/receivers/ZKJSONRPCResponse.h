#pragma once
// The answer to a JSON-RPC request: a result or an error, and the id of the request it answers.
// Written with "error" when an error is set, otherwise with "result" (null when there is none).

#include "app/receivers/ZKJSONRPCObject.h"

class ZKJSONRPCResponse : public ZKJSONRPCObject {
public:
    static std::shared_ptr<ZKJSONRPCResponse> create(std::optional<plat::Value> result,
                                                     std::optional<plat::Value> error, std::optional<plat::Value> aId);

    // The standard error responses, {"code": code, "message": message} with no result.
    static std::shared_ptr<ZKJSONRPCResponse> errorParseError(std::optional<plat::Value> aId);
    static std::shared_ptr<ZKJSONRPCResponse> errorInvalidRequest(std::optional<plat::Value> aId);
    static std::shared_ptr<ZKJSONRPCResponse> errorMethodNotFound(std::optional<plat::Value> aId);
    static std::shared_ptr<ZKJSONRPCResponse> errorInvalidParams(std::optional<plat::Value> aId);
    static std::shared_ptr<ZKJSONRPCResponse> errorInternalError(std::optional<plat::Value> aId);

    const std::optional<plat::Value>& result() const { return m_result; }
    const std::optional<plat::Value>& error() const { return m_error; }

    std::optional<plat::Data> JSONRPCData() const override;

protected:
    ZKJSONRPCResponse(std::optional<plat::Value> result, std::optional<plat::Value> error,
                      std::optional<plat::Value> aId)
        : ZKJSONRPCObject(std::move(aId)), m_result(std::move(result)), m_error(std::move(error)) {}
    std::string className() const override { return "ZKJSONRPCResponse"; }

private:
    static std::shared_ptr<ZKJSONRPCResponse> standardError(int code, const std::string& message,
                                                            std::optional<plat::Value> aId);

    std::optional<plat::Value> m_result;
    std::optional<plat::Value> m_error;
};
