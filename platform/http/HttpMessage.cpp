/*
 * Holds an HTTP message that is either built as a request or filled from received response bytes.
 * appendBytes gathers the head until its blank line, has parseHeader read it once, and sends
 * everything after it to the body. messageData turns either kind back into bytes.
 */
#include "platform/http/HttpMessage.h"

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <strings.h>

namespace plat::http {

namespace bhttp = boost::beast::http;

namespace {

constexpr uint32_t kHeaderLimit = 64 * 1024;

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// The origin form of a URL: "http://host:port/a?b" gives "/a?b"; a path stays as it is.
std::string requestTarget(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) {
        return url.empty() ? "/" : url;
    }
    auto path = url.find_first_of("/?#", scheme + 3);
    if (path == std::string::npos || url[path] == '#') {
        return "/";
    }
    std::string target = url.substr(path, url.find('#', path) - path);
    return target[0] == '?' ? "/" + target : target;
}

}  // namespace

HttpMessage::HttpMessage(std::string method, std::string url, std::string version)
    : m_isRequest(true), m_method(std::move(method)), m_url(std::move(url)), m_version(std::move(version)) {
    // A built request has no head to receive, so appendBytes adds straight to its body.
    m_headerComplete = true;
}

// Replaces the first field of that name, compared without case, and keeps its position; later
// duplicates from a parsed head stay.
void HttpMessage::setHeaderField(const std::string& name, const std::string& value) {
    for (auto& field : m_fields) {
        if (sameName(field.first, name)) {
            field.second = value;
            return;
        }
    }
    m_fields.emplace_back(name, value);
}

std::optional<std::string> HttpMessage::headerField(const std::string& name) const {
    for (const auto& [fieldName, value] : m_fields) {
        if (sameName(fieldName, name)) {
            return value;
        }
    }
    return std::nullopt;
}

Data HttpMessage::messageData() const {
    std::string head;
    if (m_isRequest) {
        head = m_method + " " + requestTarget(m_url) + " " + m_version + "\r\n";
    } else {
        head = m_version + " " + std::to_string(m_status) + " " +
               std::string(bhttp::obsolete_reason(bhttp::int_to_status(unsigned(m_status)))) + "\r\n";
    }
    for (const auto& [name, value] : m_fields) {
        // A line break would start another header line and a colon in the name would move the
        // split, so such a field is left out.
        if (!hasLineBreak(name) && !hasLineBreak(value) && name.find(':') == std::string::npos) {
            head += name + ": " + value + "\r\n";
        }
    }
    head += "\r\n";
    Data bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), m_body.begin(), m_body.end());
    return bytes;
}

void HttpMessage::appendBytes(const Data& bytes) {
    if (m_headerComplete) {
        m_body.insert(m_body.end(), bytes.begin(), bytes.end());
        return;
    }
    // Up to three bytes of the four-byte terminator may have come in earlier pieces. With 10 bytes
    // held the search restarts at 7, which avoids scanning the whole head again.
    size_t searchFrom = m_head.size() < 3 ? 0 : m_head.size() - 3;
    m_head.append(bytes.begin(), bytes.end());
    auto end = m_head.find("\r\n\r\n", searchFrom);
    if (end == std::string::npos) {
        return;
    }
    m_headerComplete = true;
    // The body's first bytes must be copied out before the resize cuts them off.
    m_body.assign(m_head.begin() + long(end + 4), m_head.end());
    m_head.resize(end + 4);
    parseHeader(m_head);
    m_head.clear();
    m_head.shrink_to_fit();
}

void HttpMessage::parseHeader(const std::string& head) {
    bhttp::response_parser<bhttp::empty_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.eager(false);
    boost::system::error_code error;
    parser.put(boost::asio::buffer(head), error);
    // After a failure the status, version and fields keep their earlier values, yet the head still
    // counts as complete and later bytes go to the body.
    if (error || !parser.is_header_done()) {
        m_headerValid = false;
        return;
    }
    const auto& message = parser.get();
    m_status = int(message.result_int());
    m_version = message.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
    for (const auto& field : message) {
        m_fields.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    // Without a Content-Length the member stays as it was.
    if (auto length = parser.content_length()) {
        m_contentLength = *length;
    }
}

}  // namespace plat::http
