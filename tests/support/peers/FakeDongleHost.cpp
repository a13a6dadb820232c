/*
 * Runs a dongle, a projector and a web server as one host and ties their records together. A new
 * picture connection first makes the dongle catch up on its control frames, so the two records
 * agree on order. A POST to the upload path goes through a Connection to Web::record(), which
 * stores it and hands back the status to send. Web's mutex guards the uploads and that status,
 * which the test reads and sets through the host.
 */
#include "tests/support/peers/FakeDongleHost.h"

#include "platform/http/HttpConnection.h"
#include "platform/http/HttpServer.h"

#include <mutex>
#include <stdexcept>

namespace support {

namespace {

const std::string kUploadPath = "/cgi-bin/upload.cgi";

// A picture connection counts only after every control frame that had reached the host before it.
FakeProjector::Options afterTheControlChannel(FakeProjector::Options options, FakeDongle& dongle) {
    // The earlier callback moves into the capture before the new one is assigned, so it still
    // runs, after catchUp(). The dongle is captured by reference: it must outlive the projector,
    // which the member order in the class ensures.
    options.onAccept = [&dongle, before = std::move(options.onAccept)] {
        dongle.catchUp();
        if (before) {
            before();
        }
    };
    return options;
}

}  // namespace

class FakeDongleHost::Web : public std::enable_shared_from_this<Web> {
public:
    class Connection : public plat::http::HttpConnection {
    public:
        explicit Connection(std::weak_ptr<Web> web) : m_web(std::move(web)) {}
        bool supportsMethod(const std::string& method, const std::string&) override { return method == "POST"; }
        std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string&, const std::string&) override {
            const auto web = m_web.lock();
            if (!web || request().path != kUploadPath) {
                return nullptr;
            }
            const std::string page = "<html><body>OK</body></html>";
            // record() runs while the response is being built, so an upload is already on record
            // when its answer goes out.
            return plat::http::HttpResponse::data(
                plat::Data(page.begin(), page.end()),
                web->record(request().header("Content-Type").value_or(""), request().body),
                {{"Content-Type", "text/html"}});
        }

    private:
        std::weak_ptr<Web> m_web;
    };

    // Keeps the upload and gives the status to answer with.
    int record(std::string contentType, plat::Data body) {
        std::lock_guard lock(m_mutex);
        m_uploads.push_back({std::move(contentType), std::move(body)});
        return m_status;
    }

    std::shared_ptr<plat::http::HttpServer> server;
    mutable std::mutex m_mutex;
    std::vector<Upload> m_uploads;
    int m_status = 200;
};

FakeDongleHost::FakeDongleHost(Options options)
    : m_dongle(std::move(options.dongle)),
      m_projector(afterTheControlChannel(std::move(options.projector), m_dongle)),
      m_web(std::make_shared<Web>()) {
    // Web owns the server, so a strong pointer in the server's factory would form a cycle that
    // keeps both alive.
    std::weak_ptr<Web> weak = m_web;
    m_web->server = plat::http::HttpServer::create([weak] { return std::make_shared<Web::Connection>(weak); });
    m_web->server->setPort(options.webPort);
    m_web->server->setBindAddress(options.webBindAddress);
    if (const auto error = m_web->server->start()) {
        throw std::runtime_error("FakeDongleHost: web server: " + error->localizedDescription);
    }
}

FakeDongleHost::FakeDongleHost() : FakeDongleHost(Options{}) {}

FakeDongleHost::Options FakeDongleHost::onLoopback() {
    Options options;
    options.dongle.projectorPort = 0;
    options.dongle.remotePort = 0;
    options.projector.port = 0;
    options.projector.bindAddress = "127.0.0.1";
    options.webPort = 0;
    options.webBindAddress = "127.0.0.1";
    return options;
}

FakeDongleHost::~FakeDongleHost() {
    m_web->server->stop();
}

// Asks the server and not the options, since a requested port of 0 is replaced by a free one.
uint16_t FakeDongleHost::webPort() const {
    return m_web->server->listeningPort();
}

std::vector<FakeDongleHost::Upload> FakeDongleHost::uploads() const {
    std::lock_guard lock(m_web->m_mutex);
    return m_web->m_uploads;
}

void FakeDongleHost::setUploadStatus(int status) {
    std::lock_guard lock(m_web->m_mutex);
    m_web->m_status = status;
}

}  // namespace support
