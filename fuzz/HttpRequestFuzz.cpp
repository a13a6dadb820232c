// Requests as the phone's HTTP servers read them, over a loopback connection per input: the bytes
// are sent, the sending side closed, and the answer read to its end. The first byte chooses the
// server: the plain file server (ranges over a small file), the JSON-RPC server of the screen box,
// or the local-media server of a transmitter.

#include "app/receivers/ZKJSONRPCDispatcher.h"
#include "app/receivers/ZKScreenHTTPConfig.h"
#include "app/receivers/ZKScreenJSONRPCConnection.h"
#include "app/sending/ZKLocalMediaHttpConnection.h"
#include "app/sending/ZKLocalMediaShare.h"
#include "fuzz/LoopbackPeer.h"
#include "platform/http/HttpServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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
        listener = fuzzpeer::listenOnLoopback(listenerAddress);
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
        const int client = fuzzpeer::connectTo(listenerAddress);
        return {fuzzpeer::acceptConnection(listener), client};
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
    fuzzpeer::sendAll(client, data + 1, size - 1, size);
    ::shutdown(client, SHUT_WR);
    fuzzpeer::readToEnd(client);
    ::close(client);
    return 0;
}
