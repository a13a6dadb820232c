/*
 * Builds requests for the common kinds of body and decides which content types an answer may have.
 * The factories fill a default request, and postJson and postForm turn their input into bytes and
 * go through post. The acceptance methods share one rule: an explicit set overrides the response
 * kind's own types, and an empty set means no restriction.
 */
#include "platform/http/HttpClientRequest.h"

#include "platform/foundation/URL.h"

#include <algorithm>

namespace plat::http {

namespace {

// Cuts parameters, drops whitespace and lowers case, so "Text/JSON; charset=utf-8" becomes
// "text/json". Without a semicolon find gives npos and the whole string is kept.
std::string mediaType(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return type;
}

}  // namespace

HttpClientRequest HttpClientRequest::get(std::string url, ResponseKind kind) {
    HttpClientRequest request;
    request.url = std::move(url);
    request.responseKind = kind;
    return request;
}

HttpClientRequest HttpClientRequest::post(std::string url, Data body, std::string contentType) {
    HttpClientRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.body = std::move(body);
    request.contentType = std::move(contentType);
    return request;
}

HttpClientRequest HttpClientRequest::postJson(std::string url, const Value& json) {
    auto text = writeJson(json);
    auto request = post(std::move(url), Data(text.begin(), text.end()), "application/json");
    request.responseKind = ResponseKind::Json;
    return request;
}

HttpClientRequest HttpClientRequest::postForm(std::string url, const Fields& fields) {
    static const std::string unreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    std::string text;
    for (const auto& [name, value] : fields) {
        // The separator depends on the text so far: even a pair of empty strings adds "=", so the
        // next pair still gets its "&". Fields a=1 and b=2 give "a=1&b=2".
        text += (text.empty() ? "" : "&") + URL::percentEscape(name, unreserved) + "=" +
                URL::percentEscape(value, unreserved);
    }
    return post(std::move(url), Data(text.begin(), text.end()), "application/x-www-form-urlencoded");
}

HttpClientRequest HttpClientRequest::postMultipart(std::string url, std::vector<MultipartPart> parts) {
    HttpClientRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.parts = std::move(parts);
    return request;
}

std::set<std::string> HttpClientRequest::acceptedContentTypes() const {
    if (m_accepted) {
        return *m_accepted;
    }
    switch (responseKind) {
        case ResponseKind::Json:
            return {"application/json", "text/json", "text/javascript"};
        case ResponseKind::Image:
            return {"image/jpeg", "image/png", "image/gif", "image/bmp", "image/tiff", "image/webp", "image/x-icon"};
        case ResponseKind::Raw:
            break;
    }
    return {};
}

// Widens the current set, starting from the kind's defaults, and stores the result as the explicit
// one. From then on a change of responseKind no longer alters the accepted types.
void HttpClientRequest::acceptContentType(const std::string& type) {
    auto types = acceptedContentTypes();
    if (types.empty()) {
        return;  // already any
    }
    types.insert(mediaType(type));
    m_accepted = std::move(types);
}

bool HttpClientRequest::acceptsContentType(const std::string& contentType) const {
    auto types = acceptedContentTypes();
    return types.empty() || types.count(mediaType(contentType)) > 0;
}

}  // namespace plat::http
