#pragma once
// The client of one JSON-RPC endpoint over HTTP. Each call or notification is one POST whose body
// is the JSON-RPC message, sent by the platform HTTP client; the answer becomes the success
// callback with the result, or the failure callback with an error, once, on the main queue.
// A call's id goes out as JSON text ("1"). Answers are read as JSON of one of the accepted
// content types (callers may widen the set) and are capped at kMaxAnswerLength.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/http/HttpClientRequest.h"
#include "platform/http/HttpClientResponse.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

inline const std::string ZKJSONRPCClientErrorDomain = "com.zorkon.ZKJSONRPCClientErrorDomain";

class ZKJSONRPCClientProxy;

// The operation is the finished HTTP exchange: the answer as it arrived and any HTTP error.
using ZKJSONRPCClientSuccessBlock =
    std::function<void(const plat::http::HttpResult& operation, const std::optional<plat::Value>& result)>;
using ZKJSONRPCClientFailureBlock =
    std::function<void(const plat::http::HttpResult& operation, const plat::Error& error)>;

class ZKJSONRPCClient : public std::enable_shared_from_this<ZKJSONRPCClient> {
public:
    static constexpr uint64_t kMaxAnswerLength = 1 << 20;

    static std::shared_ptr<ZKJSONRPCClient> clientWithEndpointURL(const std::string& URL);

    const std::string& endpointURL() const { return m_endpointURL; }
    const std::set<std::string>& acceptableContentTypes() const { return m_acceptableContentTypes; }
    void setAcceptableContentTypes(std::set<std::string> types) { m_acceptableContentTypes = std::move(types); }

    // Parameters must be an array or an object; none sends []. No id sends 1.
    void invokeMethod(const std::string& method, std::optional<plat::Value> parameters,
                      std::optional<plat::Value> requestId, ZKJSONRPCClientSuccessBlock success,
                      ZKJSONRPCClientFailureBlock failure);
    void invokeMethod(const std::string& method, std::optional<plat::Value> parameters,
                      ZKJSONRPCClientSuccessBlock success, ZKJSONRPCClientFailureBlock failure);
    void invokeMethod(const std::string& method, ZKJSONRPCClientSuccessBlock success,
                      ZKJSONRPCClientFailureBlock failure);
    void sendNotification(const std::string& method, std::optional<plat::Value> parameters,
                          ZKJSONRPCClientSuccessBlock success, ZKJSONRPCClientFailureBlock failure);
    void sendNotification(const std::string& method, ZKJSONRPCClientSuccessBlock success,
                          ZKJSONRPCClientFailureBlock failure);

    plat::http::HttpClientRequest requestWithMethod(const std::string& method, std::optional<plat::Value> parameters,
                                                    std::optional<plat::Value> requestId) const;
    plat::http::HttpClientRequest requestWithNofication(const std::string& method,
                                                        std::optional<plat::Value> parameters) const;

    // A proxy that sends calls of the named methods through this client.
    std::shared_ptr<ZKJSONRPCClientProxy> proxyWithProtocol(std::vector<std::string> methods);

    // What an HTTP answer means for a call (or, with isCall false, a notification): the result on
    // success, else the error.
    static std::pair<std::optional<plat::Value>, std::optional<plat::Error>> answer(
        const plat::http::HttpResult& operation, const std::set<std::string>& acceptableContentTypes, bool isCall);

private:
    explicit ZKJSONRPCClient(std::string endpointURL);
    plat::http::HttpClientRequest request(const plat::Value& members) const;
    void send(plat::http::HttpClientRequest request, bool isCall, ZKJSONRPCClientSuccessBlock success,
              ZKJSONRPCClientFailureBlock failure);

    std::string m_endpointURL;
    std::set<std::string> m_acceptableContentTypes{"application/json", "application/json-rpc",
                                                   "application/jsonrequest"};
};
