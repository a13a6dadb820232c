// Requests as the phone's HTTP servers read them, over a loopback connection per input: the bytes
// are sent, the sending side closed, and the answer read to its end. The first byte chooses the
// server: the plain file server (ranges over a small file), the JSON-RPC server of the screen box,
// or the local-media server of a transmitter.

#include "app/receivers/ZKJSONRPCDispatcher.h"
#include "app/receivers/ZKScreenHTTPConfig.h"
#include "app/receivers/ZKScreenJSONRPCConnection.h"
#include "app/sending/ZKLocalMediaHttpConnection.h"
#include "app/sending/ZKLocalMediaShare.h"
#include "platform/http/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct HttpFuzzRig {
    HttpFuzzRig() {
        root = std::filesystem::temp_directory_path() / ("lumora-http-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        std::ofstream(root / "movie.mp4", std::ios::binary) << std::string(1000, 'm');
        std::ofstream(root / "index.html", std::ios::binary) << "<html></html>";
        server = plat::http::HttpServer::create();
        server->setDocumentRoot(root);
        server->setBodyLimit(64 * 1024);
        config = std::make_shared<ZKScreenHTTPConfig>(server, root, server->connectionQueue(),
                                                      ZKJSONRPCDispatcher::create());
        share = std::make_shared<ZKLocalMediaShare>();
        share->setAllowedHost("127.0.0.1");
        share->setServedFile(root / "movie.mp4");
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 4) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::perror("fuzz rig");
            std::abort();
        }
        listenerAddress = address;
    }

    std::shared_ptr<plat::http::HttpConnection> connection(uint8_t choice) const {
        switch (choice % 3) {
            case 0:
                return std::make_shared<plat::http::HttpConnection>();
            case 1:
                return ZKScreenJSONRPCConnection::connectionClass()(config);
            default:
                return std::make_shared<ZKLocalMediaHttpConnection>(share);
        }
    }

    // A connected pair: the server's end and ours.
    std::pair<int, int> connectedPair() const {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&listenerAddress), sizeof listenerAddress) != 0 &&
            errno != EINTR) {
            std::perror("fuzz rig");
            std::abort();
        }
        // libFuzzer's timer signal may interrupt the calls.
        int served;
        do {
            served = ::accept(listener, nullptr, nullptr);
        } while (served < 0 && errno == EINTR);
        if (served < 0) {
            std::perror("fuzz rig");
            std::abort();
        }
        // Answers go out at once rather than waiting on delayed acknowledgements.
        const int on = 1;
        ::setsockopt(served, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return {served, client};
    }

    std::filesystem::path root;
    std::shared_ptr<plat::http::HttpServer> server;
    std::shared_ptr<ZKScreenHTTPConfig> config;
    std::shared_ptr<ZKLocalMediaShare> share;
    int listener = -1;
    sockaddr_in listenerAddress{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const HttpFuzzRig* rig = new HttpFuzzRig();
    if (size == 0) {
        return 0;
    }
    const auto [served, client] = rig->connectedPair();
    rig->server->serveConnectedSocket(served, rig->connection(data[0]));
    for (size_t at = 1; at < size;) {
        const ssize_t sent = ::send(client, data + at, size - at, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            break;
        }
        at += size_t(sent);
    }
    ::shutdown(client, SHUT_WR);
    char answer[4096];
    for (ssize_t got = 1; got > 0 || (got < 0 && errno == EINTR);) {
        got = ::recv(client, answer, sizeof answer, 0);
    }
    ::close(client);
    return 0;
}
