#pragma once
// What the HTTP client sends and how it judges the answer. A request carries at most one kind of
// body: plain bytes with their content type, form fields, or multipart parts (bytes or a file).
// An answer is accepted when its status is within [minStatus, maxStatus] and its content type
// (compared without parameters or case) is among acceptedContentTypes(); a raw answer accepts any
// type until a caller narrows it.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"
#include "platform/http/HttpClientResponse.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plat::http {

struct MultipartPart {
    std::string name;
    std::string fileName;  // "" for a plain field (a file part defaults to the file's name)
    std::string mimeType;  // "" leaves it out
    Data bytes;            // the content, unless filePath is set
    std::filesystem::path filePath;
};

enum class ResponseKind { Raw, Json, Image };

struct HttpClientRequest {
    using Fields = std::vector<std::pair<std::string, std::string>>;

    std::string method = "GET";
    std::string url;
    Fields headers;
    std::string userAgent;
    Data body;
    std::string contentType;  // of `body`
    std::vector<MultipartPart> parts;

    ResponseKind responseKind = ResponseKind::Raw;
    int minStatus = 200;
    int maxStatus = 299;
    // Seconds on plat::Clock; negative for none.
    double connectTimeout = 30.0;
    double timeout = 60.0;
    uint64_t maxResponseLength = 256ull << 20;
    // When set, an accepted status's body goes here piece by piece, on the client's thread, instead
    // of into the response; `head` holds the status and header fields. Answering false ends the
    // transfer with a transport error. A refused status's body is still kept (within the limit).
    std::function<bool(const HttpClientResponse& head, const uint8_t* bytes, size_t length)> bodySink;
    DispatchQueue completionQueue = DispatchQueue::main();

    static HttpClientRequest get(std::string url, ResponseKind kind = ResponseKind::Raw);
    static HttpClientRequest post(std::string url, Data body, std::string contentType);
    // "Content-Type: application/json"; the answer is read as JSON.
    static HttpClientRequest postJson(std::string url, const Value& json);
    static HttpClientRequest postForm(std::string url, const Fields& fields);
    static HttpClientRequest postMultipart(std::string url, std::vector<MultipartPart> parts);

    // The kind's own types until narrowed or widened: JSON and image types, or any for raw (empty).
    std::set<std::string> acceptedContentTypes() const;
    void setAcceptedContentTypes(std::set<std::string> types) { m_accepted = std::move(types); }
    void acceptContentType(const std::string& type);
    bool acceptsContentType(const std::string& contentType) const;

private:
    std::optional<std::set<std::string>> m_accepted;
};

}  // namespace plat::http
