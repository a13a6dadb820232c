#pragma once
// One HTTP message held whole: a request this program writes on a connection of its own, or a
// response read from one. A request is made with its method, URL and version, given header fields
// and a body, and serialised by messageData(); the request line carries the URL's path and query.
// A response starts empty and takes the bytes as they arrive: once its header is complete, the
// header is parsed and every later byte belongs to the body.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::http {

class HttpMessage {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // An empty response, to be filled by appendBytes().
    HttpMessage() = default;
    // A request.
    HttpMessage(std::string method, std::string url, std::string version = "HTTP/1.1");
    virtual ~HttpMessage() = default;

    bool isRequest() const { return m_isRequest; }
    const std::string& method() const { return m_method; }
    const std::string& url() const { return m_url; }
    const std::string& version() const { return m_version; }
    // Of a response whose header is complete; 0 before.
    int statusCode() const { return m_status; }

    // Replaces a field of the same name (compared without case), else adds it at the end.
    void setHeaderField(const std::string& name, const std::string& value);
    std::optional<std::string> headerField(const std::string& name) const;
    const Fields& headerFields() const { return m_fields; }

    void setBody(Data body) { m_body = std::move(body); }
    const Data& body() const { return m_body; }

    // The serialised message: start line, header fields (none with a line break), empty line, body.
    Data messageData() const;

    // Appends received bytes: to the header until it is complete, to the body afterwards.
    void appendBytes(const Data& bytes);
    bool isHeaderComplete() const { return m_headerComplete; }
    // False once a complete header turned out malformed (a bad status line, field or length).
    bool isHeaderValid() const { return m_headerValid; }
    // The "Content-Length" of a valid complete header, when it has one.
    std::optional<uint64_t> contentLength() const { return m_contentLength; }

private:
    void parseHeader(const std::string& head);

    bool m_isRequest = false;
    std::string m_method;
    std::string m_url;
    std::string m_version = "HTTP/1.1";
    int m_status = 0;
    Fields m_fields;
    Data m_body;

    std::string m_head;  // header bytes while it is incomplete
    bool m_headerComplete = false;
    bool m_headerValid = true;
    std::optional<uint64_t> m_contentLength;
};

}  // namespace plat::http
