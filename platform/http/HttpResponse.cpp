/*
 * Builds the kinds of answer a connection can give. Each factory fills in the members its kind
 * needs and leaves the others at their defaults. The kind set here is what the session later
 * switches on to decide how the answer is written.
 */
#include "platform/http/HttpResponse.h"

#include <algorithm>
#include <map>

namespace plat::http {

std::shared_ptr<HttpResponse> HttpResponse::data(plat::Data body, int status, Headers headers) {
    std::shared_ptr<HttpResponse> response(new HttpResponse);
    response->m_kind = Kind::Data;
    response->m_body = std::move(body);
    response->m_status = status;
    response->m_headers = std::move(headers);
    return response;
}

std::shared_ptr<HttpResponse> HttpResponse::file(std::filesystem::path path, std::string contentType) {
    std::shared_ptr<HttpResponse> response(new HttpResponse);
    response->m_kind = Kind::File;
    if (contentType.empty()) {
        contentType = contentTypeForExtension(path.extension().string());
    }
    response->m_headers.emplace_back("Content-Type", contentType);
    // Moved from last, since the extension is read from it above.
    response->m_path = std::move(path);
    return response;
}

// The body stays empty, so the session announces a length of 0 beside the "Location" field.
std::shared_ptr<HttpResponse> HttpResponse::redirect(std::string location, int status) {
    std::shared_ptr<HttpResponse> response(new HttpResponse);
    response->m_kind = Kind::Redirect;
    response->m_status = status;
    response->m_headers.emplace_back("Location", std::move(location));
    return response;
}

std::shared_ptr<HttpResponse> HttpResponse::stream(StreamStart start, int status, Headers headers) {
    std::shared_ptr<HttpResponse> response(new HttpResponse);
    response->m_kind = Kind::Stream;
    response->m_start = std::move(start);
    response->m_status = status;
    response->m_headers = std::move(headers);
    return response;
}

// Status and headers keep their defaults: the answer handed over later brings its own.
std::shared_ptr<HttpResponse> HttpResponse::deferred(DeferredStart start) {
    std::shared_ptr<HttpResponse> response(new HttpResponse);
    response->m_kind = Kind::Deferred;
    response->m_deferred = std::move(start);
    return response;
}

std::string HttpResponse::contentTypeForExtension(const std::string& extension) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html"},        {".htm", "text/html"},
        {".css", "text/css"},          {".js", "application/javascript"},
        {".json", "application/json"}, {".txt", "text/plain"},
        {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
        {".png", "image/png"},         {".gif", "image/gif"},
        {".mp4", "video/mp4"},         {".m4v", "video/x-m4v"},
        {".mov", "video/quicktime"},   {".mp3", "audio/mpeg"},
        {".m4a", "audio/mp4"},         {".wav", "audio/wav"},
        {".pdf", "application/pdf"},   {".svg", "image/svg+xml"},
    };
    // The keys are lower case and include the dot, as path::extension() returns it: ".JPG" becomes
    // ".jpg" and finds "image/jpeg". A file without an extension gives "" and gets the fallback
    // type.
    std::string lower = extension;
    // The unsigned char parameter matters: std::tolower() is undefined for negative values, which
    // a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto found = types.find(lower);
    return found == types.end() ? "application/octet-stream" : found->second;
}

}  // namespace plat::http
