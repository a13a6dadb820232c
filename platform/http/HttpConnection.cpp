/*
 * Supplies the default hooks, which serve files for GET and HEAD and gather a body in the request.
 * responseFor takes the path from the stored request, not from its uri argument, so the request
 * must be filled in first.
 */
#include "platform/http/HttpConnection.h"

#include "platform/foundation/URL.h"

#include <system_error>

namespace plat::http {

bool HttpConnection::supportsMethod(const std::string& method, const std::string& /*path*/) {
    return method == "GET" || method == "HEAD";
}

bool HttpConnection::expectsRequestBody(const std::string& method) {
    return method == "POST" || method == "PUT";
}

void HttpConnection::processBodyData(const Data& chunk) {
    m_request.body.insert(m_request.body.end(), chunk.begin(), chunk.end());
}

std::shared_ptr<HttpResponse> HttpConnection::responseFor(const std::string& method, const std::string& /*uri*/) {
    if (method != "GET" && method != "HEAD") {
        return nullptr;
    }
    auto file = fileForPath(m_request.path);
    return file ? HttpResponse::file(*file) : nullptr;
}

std::optional<std::filesystem::path> HttpConnection::fileForPath(const std::string& path) const {
    if (m_documentRoot.empty()) {
        return std::nullopt;
    }
    auto decoded = URL::percentDecode(path);
    if (!decoded || decoded->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::error_code error;
    // Canonical paths have symbolic links and ".." resolved, so the comparison below sees real
    // locations; a missing file fails here too.
    auto root = std::filesystem::canonical(m_documentRoot, error);
    if (error) {
        return std::nullopt;
    }
    // An absolute right-hand side would replace the root in operator/, so the leading slash goes
    // first.
    auto relative = std::filesystem::path(*decoded).relative_path();
    auto file = std::filesystem::canonical(root / relative, error);
    if (error) {
        return std::nullopt;
    }
    // Compares whole components: for root /srv/www, /srv/www2/a differs at "www2", though it
    // shares the text prefix.
    auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || !std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}

}  // namespace plat::http
