#pragma once
// What a connection answers: bytes, a file (whole or one byte range, read from disk as it is
// sent), a redirect, a stream whose bytes the caller writes as they come, or a deferred answer
// that the connection hands over later. The server adds "Content-Length" (except to a stream),
// "Date" and, for files, "Accept-Ranges".

#include "platform/foundation/Data.h"
#include "platform/http/HttpStreamWriter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat::http {

class HttpResponse {
public:
    enum class Kind { Data, File, Redirect, Stream, Deferred };
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // Called on the server's connection queue once the header is out.
    using StreamStart = std::function<void(std::shared_ptr<HttpStreamWriter>)>;
    // Hands a deferred response's real answer to the server, from any thread; only the first call
    // counts (nothing answers 404). When every copy is gone unanswered, the server answers 404.
    using Answer = std::function<void(std::shared_ptr<HttpResponse>)>;
    // Called on the server's connection queue; it may answer at once or keep the answer for later.
    using DeferredStart = std::function<void(Answer)>;

    static std::shared_ptr<HttpResponse> data(plat::Data body, int status = 200, Headers headers = {});
    // Content type from the file's extension unless given.
    static std::shared_ptr<HttpResponse> file(std::filesystem::path path, std::string contentType = "");
    static std::shared_ptr<HttpResponse> redirect(std::string location, int status = 302);
    static std::shared_ptr<HttpResponse> stream(StreamStart start, int status = 200, Headers headers = {});
    // Only this connection waits for the answer: the server's other connections go on meanwhile.
    static std::shared_ptr<HttpResponse> deferred(DeferredStart start);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const Headers& headers() const { return m_headers; }
    const plat::Data& body() const { return m_body; }
    const std::filesystem::path& filePath() const { return m_path; }
    const StreamStart& streamStart() const { return m_start; }
    const DeferredStart& deferredStart() const { return m_deferred; }

    static std::string contentTypeForExtension(const std::string& extension);

private:
    HttpResponse() = default;
    Kind m_kind = Kind::Data;
    int m_status = 200;
    Headers m_headers;
    plat::Data m_body;
    std::filesystem::path m_path;
    StreamStart m_start;
    DeferredStart m_deferred;
};

}  // namespace plat::http
