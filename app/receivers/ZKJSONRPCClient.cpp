/*
 * Sends JSON-RPC 2.0 calls and notifications as HTTP POSTs and turns each HTTP outcome into a
 * result or an error. The entry points narrow down to send(): a builder checks the method and
 * parameters and makes the message, send() posts it, and answer() judges the response before one
 * of the caller's blocks is run. An answer belongs to its call by the HTTP exchange it came in,
 * not by its id, so calls may share an id.
 */
#include "app/receivers/ZKJSONRPCClient.h"

#include "app/receivers/ZKJSONRPCClientProxy.h"
#include "platform/core/Assert.h"
#include "platform/foundation/Localized.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpError.h"

#include <cmath>

namespace {

using plat::http::HttpResult;

plat::Error clientError(long code, const std::string& message) {
    return plat::Error{ZKJSONRPCClientErrorDomain, code, message, plat::Value(Json::objectValue)};
}

plat::Error unknownError(const std::string& englishText) {
    return clientError(0, plat::localized(englishText, "ZKJSONRPCClient"));
}

std::optional<std::string> messageForCode(long code) {
    // Codes outside the list, positive ones included, become Server Error: -32000 does, and so
    // does 5. Code 0 is what integerValue() gives when there is no usable code, so it has no name.
    switch (code) {
        case 0:
            return std::nullopt;
        case -32700:
            return "Parse Error";
        case -32600:
            return "Invalid Request";
        case -32601:
            return "Method Not Found";
        case -32602:
            return "Invalid Params";
        case -32603:
            return "Internal Error";
        default:
            return "Server Error";
    }
}

long integerValue(const plat::Value* value) {
    if (!value || !value->isNumeric()) {
        return 0;
    }
    double number = value->asDouble();
    // Converting a double that does not fit the integer type is undefined, so not-a-number,
    // infinity and magnitudes from 9e18 up give 0; the limit lies just under 2^63, about 9.22e18.
    // A fraction is cut off: -32601.7 gives -32601.
    return std::isfinite(number) && std::fabs(number) < 9e18 ? long(number) : 0;
}

// The error an "error" member stands for.
plat::Error errorFromMember(const plat::Value& error) {
    if (!error.isObject()) {
        return unknownError("Unknown Error");
    }
    long code = integerValue(plat::findMember(error, "code"));
    std::optional<std::string> message;
    // The server's own message wins over the name of the code, and one that is not text is kept as
    // its JSON. {"code": -32601} alone gives Method Not Found, while an empty object gives code 0,
    // no message, and so the unknown error.
    if (const auto* given = plat::findMember(error, "message")) {
        message = given->isString() ? given->asString() : plat::writeJson(*given);
    } else {
        message = messageForCode(code);
    }
    if (!message) {  // neither a message nor a code to name it by
        return unknownError("Unknown Error");
    }
    auto result = clientError(code, *message);
    if (const auto* data = plat::findMember(error, "data")) {
        result.userInfo["data"] = *data;
    }
    return result;
}

plat::Error httpClientError(plat::http::HttpErrorCode code, const std::string& text,
                            const plat::http::HttpClientResponse& response) {
    auto error = plat::http::httpError(code, text);
    error.userInfo["status"] = Json::Int64(response.status);
    error.userInfo["contentType"] = response.contentType;
    return error;
}

// The id as JSON text: the text itself, or the number written out.
std::string idText(const plat::Value& id) {
    if (id.isString()) {
        return id.asString();
    }
    return plat::writeJson(id);
}

// The members every message has; a call adds its id.
plat::Value notificationMembers(const std::string& method, std::optional<plat::Value> parameters) {
    // A failed check throws to the caller while the message is still being built, so nothing is
    // sent and neither block is run.
    ZK_ASSERT(!method.empty(), "Invalid parameter not satisfying: method");
    // Missing parameters are sent as an empty array; a bare number or text fails the check below.
    if (!parameters) {
        parameters = plat::Value(Json::arrayValue);
    }
    ZK_ASSERT(parameters->isArray() || parameters->isObject(), "Expect NSArray or NSDictionary in JSONRPC parameters");
    plat::Value members(Json::objectValue);
    members["jsonrpc"] = "2.0";
    members["method"] = method;
    members["params"] = std::move(*parameters);
    return members;
}

}  // namespace

std::shared_ptr<ZKJSONRPCClient> ZKJSONRPCClient::clientWithEndpointURL(const std::string& URL) {
    ZK_ASSERT(!URL.empty(), "Invalid parameter not satisfying: URL");
    return std::shared_ptr<ZKJSONRPCClient>(new ZKJSONRPCClient(URL));
}

ZKJSONRPCClient::ZKJSONRPCClient(std::string endpointURL) : m_endpointURL(std::move(endpointURL)) {}

plat::http::HttpClientRequest ZKJSONRPCClient::request(const plat::Value& members) const {
    auto text = plat::writeJson(members);
    auto request =
        plat::http::HttpClientRequest::post(m_endpointURL, plat::Data(text.begin(), text.end()), "application/json");
    request.headers.emplace_back("Accept", "application/json");
    request.maxResponseLength = kMaxAnswerLength;
    return request;
}

plat::http::HttpClientRequest ZKJSONRPCClient::requestWithMethod(const std::string& method,
                                                                 std::optional<plat::Value> parameters,
                                                                 std::optional<plat::Value> requestId) const {
    auto members = notificationMembers(method, std::move(parameters));
    // The id goes out as text even when it is given as a number, and defaults to 1: nullopt and
    // the number 1 both send "1".
    members["id"] = idText(requestId.value_or(plat::Value(1)));
    return request(members);
}

plat::http::HttpClientRequest ZKJSONRPCClient::requestWithNofication(const std::string& method,
                                                                     std::optional<plat::Value> parameters) const {
    // Leaving out the id is what makes the message a notification in JSON-RPC.
    return request(notificationMembers(method, std::move(parameters)));
}

void ZKJSONRPCClient::invokeMethod(const std::string& method, std::optional<plat::Value> parameters,
                                   std::optional<plat::Value> requestId, ZKJSONRPCClientSuccessBlock success,
                                   ZKJSONRPCClientFailureBlock failure) {
    send(requestWithMethod(method, std::move(parameters), std::move(requestId)), true, std::move(success),
         std::move(failure));
}

void ZKJSONRPCClient::invokeMethod(const std::string& method, std::optional<plat::Value> parameters,
                                   ZKJSONRPCClientSuccessBlock success, ZKJSONRPCClientFailureBlock failure) {
    invokeMethod(method, std::move(parameters), plat::Value(1), std::move(success), std::move(failure));
}

void ZKJSONRPCClient::invokeMethod(const std::string& method, ZKJSONRPCClientSuccessBlock success,
                                   ZKJSONRPCClientFailureBlock failure) {
    invokeMethod(method, plat::Value(Json::arrayValue), std::move(success), std::move(failure));
}

void ZKJSONRPCClient::sendNotification(const std::string& method, std::optional<plat::Value> parameters,
                                       ZKJSONRPCClientSuccessBlock success, ZKJSONRPCClientFailureBlock failure) {
    send(requestWithNofication(method, std::move(parameters)), false, std::move(success), std::move(failure));
}

void ZKJSONRPCClient::sendNotification(const std::string& method, ZKJSONRPCClientSuccessBlock success,
                                       ZKJSONRPCClientFailureBlock failure) {
    sendNotification(method, std::nullopt, std::move(success), std::move(failure));
}

void ZKJSONRPCClient::send(plat::http::HttpClientRequest request, bool isCall, ZKJSONRPCClientSuccessBlock success,
                           ZKJSONRPCClientFailureBlock failure) {
    // The callback captures copies and not the client, so it does not depend on the client still
    // existing when the answer comes, and a later change of the accepted types does not affect a
    // request under way.
    plat::http::HttpClient::send(
        std::move(request), [types = m_acceptableContentTypes, isCall, success, failure](const HttpResult& operation) {
            auto [result, error] = answer(operation, types, isCall);
            // At most one block runs. An error without a failure block is dropped; success gets an
            // absent result after a notification with an empty answer.
            if (error) {
                if (failure) {
                    failure(operation, *error);
                }
            } else if (success) {
                success(operation, result);
            }
        });
}

std::pair<std::optional<plat::Value>, std::optional<plat::Error>> ZKJSONRPCClient::answer(
    const HttpResult& operation, const std::set<std::string>& acceptableContentTypes, bool isCall) {
    // The checks run from the outside in: transport, empty body, content type, JSON, members. The
    // first that fails decides the error.
    if (operation.error) {
        return {std::nullopt, operation.error};
    }
    const auto& response = operation.response;
    // Checked before the content type, which an empty answer need not carry. An empty body is a
    // good end for a notification but an error for a call; a notification's non-empty answer is
    // judged like a call's.
    if (response.body.empty()) {
        if (isCall) {
            return {std::nullopt, unknownError("Unknown JSON-RPC Response")};
        }
        return {std::nullopt, std::nullopt};
    }
    // This request is never sent; it is built for its content type matching.
    plat::http::HttpClientRequest judge;
    judge.setAcceptedContentTypes(acceptableContentTypes);
    if (!judge.acceptsContentType(response.contentType)) {
        return {std::nullopt, httpClientError(plat::http::HttpErrorCode::BadContentType,
                                              "content type \"" + response.contentType + "\"", response)};
    }
    auto json = plat::parseJson(response.body, true);
    if (!json) {
        return {std::nullopt, httpClientError(plat::http::HttpErrorCode::BadBody, "the answer is not JSON", response)};
    }
    if (!json->isObject()) {
        return {std::nullopt, unknownError("Unknown JSON-RPC Response")};
    }
    // A null result counts as absent, so an answer with a null result and a filled error reaches
    // the error below, and one with both null ends as unknown. If both are filled, the result
    // wins.
    if (const auto* result = plat::findMember(*json, "result"); result && !result->isNull()) {
        return {*result, std::nullopt};
    }
    if (const auto* error = plat::findMember(*json, "error"); error && !error->isNull()) {
        return {std::nullopt, errorFromMember(*error)};
    }
    return {std::nullopt, unknownError("Unknown JSON-RPC Response")};
}

std::shared_ptr<ZKJSONRPCClientProxy> ZKJSONRPCClient::proxyWithProtocol(std::vector<std::string> methods) {
    // shared_from_this() needs a client owned by a shared_ptr, as clientWithEndpointURL() makes
    // it.
    return ZKJSONRPCClientProxy::create(shared_from_this(), std::move(methods));
}
