#pragma once
// A JSON-RPC 2.0 message: the base of requests, notifications and responses. Messages are values:
// every field but the id is fixed when the message is made. parse() turns one JSON text into the
// right kind of message; a notification is also a request, so test for a notification first.

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

inline const std::string ZKJSONRPCObjectErrorDomain = "ZKJSONRPCObjectErrorDomain";

class ZKJSONRPCObject {
public:
    virtual ~ZKJSONRPCObject() = default;

    // The JSON-RPC id as made or as it arrived; absent and null stay apart.
    const std::optional<plat::Value>& aId() const { return m_aId; }
    virtual void setAId(std::optional<plat::Value> aId) { m_aId = std::move(aId); }

    // The message as compact UTF-8 JSON; nothing when it holds a value JSON cannot represent.
    virtual std::optional<plat::Data> JSONRPCData() const { return std::nullopt; }
    std::optional<std::string> JSONRPCMessage() const;
    std::string description() const;

    // A request, notification or response read from one JSON text, or nothing. Missing text gives
    // nothing and no error; a batch (a JSON array) is refused with a ZKJSONRPCObjectErrorDomain error.
    static std::shared_ptr<ZKJSONRPCObject> parse(const std::optional<std::string>& text,
                                                  std::optional<plat::Error>* error = nullptr);
    // Any JSON object or array as compact UTF-8 JSON.
    static std::optional<plat::Data> jsonRPCDataWithJSONRPCObject(const plat::Value& object,
                                                                  std::optional<plat::Error>* error = nullptr);

protected:
    explicit ZKJSONRPCObject(std::optional<plat::Value> aId) : m_aId(std::move(aId)) {}
    virtual std::string className() const = 0;

    // {"jsonrpc": "2.0"}, which every message starts from.
    static plat::Value envelope();
    static std::optional<plat::Data> dataFromMessage(const plat::Value& message);

private:
    std::optional<plat::Value> m_aId;
};
