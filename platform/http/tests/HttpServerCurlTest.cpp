// The server checked with curl and ffprobe on loopback: byte ranges, files, methods, bodies, streams.

#include "platform/http/HttpServer.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"
#include "tests/support/TestMovie.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

namespace {

using plat::http::HttpConnection;
using plat::http::HttpResponse;
using plat::http::HttpServer;
using plat::http::HttpStreamWriter;
using support::runProcess;

// The stream closes on return, so the file is written out before a test requests it.
void writeFile(const std::filesystem::path& path, const plat::Data& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as empty, so a curl run that leaves no output file compares
// equal to an expected count of 0.
plat::Data readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return plat::Data(std::istreambuf_iterator<char>(in), {});
}

// The document root is a directory inside the temporary home, not the home itself, so a test can
// place files beside the root that must not be served.
struct FileServer {
    explicit FileServer(HttpServer::ConnectionFactory factory = nullptr)
        : server(HttpServer::create(std::move(factory))) {
        std::filesystem::create_directories(root);
        server->setDocumentRoot(root);
        server->setBindAddress("127.0.0.1");
        EXPECT_EQ(server->start(), std::nullopt);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server->listeningPort()) + path;
    }

    // Declaration order matters: root is computed from home, and server, declared last, is
    // released first, while the directory it serves still exists.
    TestHome home;
    std::filesystem::path root = home.path() / "web";
    std::shared_ptr<HttpServer> server;
};

TEST(HttpServerFiles, ByteRangesAreExact) {
    FileServer files;
    constexpr size_t size = 1000000;
    auto bytes = support::randomBytes(size, 7);
    writeFile(files.root / "blob.bin", bytes);
    auto out = files.home.path() / "out.bin";

    struct Case {
        std::string range;  // "" for the whole file
        std::string status;
        size_t first;
        size_t count;
    };
    // first and count give the slice of the file that must come back: "-500" means the last 500
    // bytes, so it starts at 999500, and "100-" runs to the end, 999900 bytes. A range that starts
    // past the end gets 416 and no bytes.
    const Case cases[] = {
        {"", "200", 0, size},
        {"0-99", "206", 0, 100},
        {"100-", "206", 100, size - 100},
        {"-500", "206", size - 500, 500},
        {"999900-1500000", "206", 999900, 100},  // clamped to the end
        {"2000000-", "416", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        // Without this, a run that writes nothing would be compared with the bytes of the case
        // before.
        std::filesystem::remove(out);
        std::vector<std::string> argv{"curl", "-s", "-o", out.string(), "-w", "%{http_code}", files.url("/blob.bin")};
        if (!c.range.empty()) {
            // Options go right after the program name, at index 1.
            argv.insert(argv.begin() + 1, {"-r", c.range});
        }
        auto result = runProcess(argv);
        // The body goes to the file, so standard output holds the status code alone.
        EXPECT_EQ(result.out, c.status);
        auto got = readFile(out);
        EXPECT_EQ(got, plat::Data(bytes.begin() + long(c.first), bytes.begin() + long(c.first + c.count)));
    }

    // -I sends HEAD, which must announce the length of the whole file without sending it.
    auto head = runProcess({"curl", "-s", "-I", files.url("/blob.bin")}).out;
    EXPECT_NE(head.find("Accept-Ranges: bytes"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Length: 1000000"), std::string::npos) << head;
    auto unsatisfiable = runProcess({"curl", "-s", "-i", "-r", "2000000-", files.url("/blob.bin")}).out;
    EXPECT_NE(unsatisfiable.find("Content-Range: bytes */1000000"), std::string::npos) << unsatisfiable;
}

TEST(HttpServerFiles, FfprobeReadsAServedMovie) {
    FileServer files;
    auto movie = files.root / "clip.mp4";
    auto made = support::makeTestMovie(movie);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    auto probe = runProcess({"ffprobe", "-v", "error", "-show_entries", "format=duration:stream=codec_name", "-of",
                             "default=noprint_wrappers=1", files.url("/clip.mp4")});
    // A nonzero exit code would mean ffprobe could not read the movie over HTTP, and the output
    // checks below would say nothing more.
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_NE(probe.out.find("codec_name=mpeg4"), std::string::npos) << probe.out;
    // Matching only the start of the number leaves the count of decimals to ffprobe.
    EXPECT_NE(probe.out.find("duration=2.0"), std::string::npos) << probe.out;
}

// Each way out of the root gets the same 404 as a missing file, so the answer does not reveal that
// the target exists.
TEST(HttpServerFiles, PathsStayInsideTheDocumentRoot) {
    FileServer files;
    writeFile(files.home.path() / "secret.txt", support::bytesOf("secret"));
    writeFile(files.root / "page.html", support::bytesOf("<p>hi</p>"));
    // The link's own path lies inside the root and only its target is outside, so comparing the
    // requested path with the root would not be enough.
    std::filesystem::create_symlink(files.home.path() / "secret.txt", files.root / "link.txt");

    struct Case {
        std::string path;
        std::string status;
    };
    // "%2e%2e" decodes to "..", so the check has to hold after decoding. "%00" decodes to a NUL,
    // at which a C string would end, leaving the existing "/page.html". "/" names a directory,
    // which is not listed.
    const Case cases[] = {
        {"/page.html", "200"}, {"/../secret.txt", "404"}, {"/%2e%2e/secret.txt", "404"}, {"/link.txt", "404"},
        {"/", "404"},          {"/missing.html", "404"},  {"/page.html%00.txt", "404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // --path-as-is stops curl from folding "/../" away before it sends the request.
        auto result =
            runProcess({"curl", "-s", "--path-as-is", "-o", "/dev/null", "-w", "%{http_code}", files.url(c.path)});
        EXPECT_EQ(result.out, c.status);
    }
}

TEST(HttpServerMethods, UnsupportedMethodClosesWith405) {
    FileServer files;
    // With a body the server never reads: the answer must still arrive before the connection ends.
    auto result = runProcess({"curl", "-sS", "-i", "-X", "PUT", "--data-binary", "@-", files.url("/x")},
                             std::string(1 << 20, 'b'));
    // Comparing from the first character also rules out another status line ahead of the 405.
    EXPECT_EQ(result.out.substr(0, 12), "HTTP/1.1 405") << result.err;
    EXPECT_NE(result.out.find("Connection: close"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Content-Length: 0"), std::string::npos) << result.out;
}

// Answers POSTs with the body it was sent and the peer that sent it; records which queue ran it.
class EchoConnection : public HttpConnection {
public:
    // POST is added for every path; other methods stay with the base class's decision.
    bool supportsMethod(const std::string& method, const std::string& path) override {
        return method == "POST" || HttpConnection::supportsMethod(method, path);
    }
    std::shared_ptr<HttpResponse> responseFor(const std::string& method, const std::string& uri) override {
        if (method != "POST") {
            // Other methods keep the base class's answer, which gives the 404 for "/none" below.
            return HttpConnection::responseFor(method, uri);
        }
        auto text = peerHost() + " " + uri + " " + request().bodyString();
        return HttpResponse::data(support::bytesOf(text), 200, {{"Content-Type", "text/plain"}});
    }
};

TEST(HttpServerMethods, PostBodiesReachTheConnectionWithThePeer) {
    FileServer files([] { return std::make_shared<EchoConnection>(); });
    auto result = runProcess({"curl", "-s", "--data-binary", "@-", files.url("/jsonrpc?a=1")}, "hello body");
    // The URI reaches the hook with its query still attached.
    EXPECT_EQ(result.out, "127.0.0.1 /jsonrpc?a=1 hello body");

    // A 404 for a GET of nothing, then a POST on the same connection.
    auto keepAlive = runProcess({"curl", "-s", "-w", " %{http_code} %{num_connects}\n", "-o", "/dev/null",
                                 files.url("/none"), "--next", "-s", "-w", " %{http_code} %{num_connects}\n", "-o",
                                 "/dev/null", "--data-binary", "x", files.url("/y")});
    // num_connects counts the connections a transfer had to open: 1 for the GET and 0 for the
    // POST, so the 404 left the connection usable.
    EXPECT_EQ(keepAlive.out, " 404 1\n 200 0\n");
}

// The limit is inclusive: with 1000 set, a body of 1000 bytes is accepted and one of 1001 is
// refused.
TEST(HttpServerMethods, BodiesOverTheLimitGet413) {
    FileServer files([] { return std::make_shared<EchoConnection>(); });
    files.server->setBodyLimit(1000);
    auto small =
        runProcess({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--data-binary", "@-", files.url("/")},
                   std::string(1000, 'a'));
    EXPECT_EQ(small.out, "200");
    auto large =
        runProcess({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--data-binary", "@-", files.url("/")},
                   std::string(1001, 'a'));
    EXPECT_EQ(large.out, "413");
}

class StreamConnection : public HttpConnection {
public:
    std::shared_ptr<HttpResponse> responseFor(const std::string&, const std::string&) override {
        return HttpResponse::stream(
            [](std::shared_ptr<HttpStreamWriter> writer) {
                // The callback returns at once and the frames come from a thread of their own. The
                // lambda copies the shared pointer, so the writer lives as long as the detached
                // thread needs it.
                std::thread([writer] {
                    for (int i = 0; i < 3; ++i) {
                        writer->write(support::bytesOf("--frame" + std::to_string(i) + "\r\n"));
                    }
                    // No length is announced, so curl learns only from the end of the stream that
                    // the body is complete.
                    writer->close();
                }).detach();
            },
            200, {{"Content-Type", "multipart/x-mixed-replace; boundary=frame"}});
    }
};

TEST(HttpServerStream, WritesTheHeaderThenChunksAsTheyCome) {
    FileServer files([] { return std::make_shared<StreamConnection>(); });
    auto result = runProcess({"curl", "-s", "-i", files.url("/stream.mjpeg")});
    EXPECT_EQ(result.out.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(result.out.find("Content-Length"), std::string::npos);
    auto body = result.out.substr(result.out.find("\r\n\r\n") + 4);
    // One thread makes all the writes, so the frames must arrive whole and in the order written.
    EXPECT_EQ(body, "--frame0\r\n--frame1\r\n--frame2\r\n");
}

}  // namespace
