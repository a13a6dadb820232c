/*
 * Lets a receiver fetch the local file being played. localVideoURL puts the path into the query of
 * the URL, and responseFor reads it back, remembers it and leaves it to the share whether the file
 * may be served. supportsMethod judges a GET by the body length it declares.
 */
#include "app/sending/ZKLocalMediaHttpConnection.h"

#include <charconv>

namespace {

// The declared body length; nothing when the field is not a number.
std::optional<uint64_t> declaredBodyLength(const plat::http::HttpRequest& request) {
    auto field = request.header("Content-Length");
    if (!field) {
        return 0;
    }
    uint64_t length = 0;
    auto [end, error] = std::from_chars(field->data(), field->data() + field->size(), length);
    // from_chars stops at the first character that is no digit, so the end must be checked too:
    // "12abc" gives nothing, as do an empty and an overflowing field, and supportsMethod then
    // refuses the GET.
    if (error != std::errc() || end != field->data() + field->size()) {
        return std::nullopt;
    }
    return length;
}

}  // namespace

std::string ZKLocalMediaHttpConnection::localVideoURL(const std::string& address, uint16_t port,
                                                      const std::string& path) {
    return "http://" + address + ":" + std::to_string(port) + kLocalVideoPath +
           "?location=" + plat::URL::percentEscape(path, "-._~/");
}

bool ZKLocalMediaHttpConnection::supportsMethod(const std::string& method, const std::string& path) {
    if (method == "GET") {
        auto length = declaredBodyLength(request());
        return length && *length < kMaxGetBodyLength;
    }
    return HttpConnection::supportsMethod(method, path);
}

std::shared_ptr<plat::http::HttpResponse> ZKLocalMediaHttpConnection::responseFor(const std::string& method,
                                                                                  const std::string& uri) {
    // Must stay ahead of the call to HttpConnection below, which would answer other hosts as well.
    if (!m_share || !m_share->allowsHost(peerHost())) {
        return nullptr;
    }
    // Only the beginning is compared, because the query follows the path.
    if (method == "GET" && uri.rfind(kLocalVideoPath, 0) == 0) {
        auto parameters = this->parameters();
        if (auto location = parameters.find("location"); location != parameters.end() && location->second) {
            setMediaLocation(plat::URL::fileURLWithPath(*location->second));
        }
        if (auto location = mediaLocation()) {
            auto file = m_share->fileFor(location->path());
            return file ? plat::http::HttpResponse::file(*file) : nullptr;
        }
    }
    return HttpConnection::responseFor(method, uri);
}
