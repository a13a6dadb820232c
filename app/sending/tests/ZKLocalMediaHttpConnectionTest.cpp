// The media file server of a transmitter, fetched with curl and ffprobe on loopback: the file
// being played is served by its "location", with byte ranges, and nothing else to anyone else.

#include "app/sending/ZKScreenMediaHttpConnection.h"
#include "platform/foundation/Files.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using support::runProcess;

// ASSERT_TRUE returns from this helper alone, so a failed write marks the test as failed while the
// caller runs on.
void writeFile(const std::filesystem::path& path, const plat::Data& bytes) {
    ASSERT_TRUE(plat::files::writeFileAtomically(path, bytes));
}

// A file that cannot be read becomes empty data, so a comparison with the expected bytes fails
// instead of an empty optional being dereferenced.
plat::Data readFile(const std::filesystem::path& path) {
    return plat::files::readFile(path).value_or(plat::Data{});
}

// A media server on loopback that shares one file with 127.0.0.1.
struct MediaServer {
    // The page is written and the share, document root and bind address are set before start(), so
    // the first request already meets the full configuration. EXPECT is used because a constructor
    // cannot contain the fatal ASSERT macros.
    MediaServer() {
        std::filesystem::create_directories(root);
        writeFile(root / "index.html", support::bytesOf("<p>web</p>"));
        share->setAllowedHost("127.0.0.1");
        server->setDocumentRoot(root);
        server->setBindAddress("127.0.0.1");
        EXPECT_EQ(server->start(), std::nullopt);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server->listeningPort()) + path;
    }
    std::string localVideo(const std::filesystem::path& file) const {
        return ZKLocalMediaHttpConnection::localVideoURL("127.0.0.1", server->listeningPort(), file.string());
    }

    // Members initialise in this order: root is built from home, and the server's connection class
    // takes the share, so both must come before their users.
    TestHome home;
    std::filesystem::path root = home.path() / "web";
    std::shared_ptr<ZKLocalMediaShare> share = std::make_shared<ZKLocalMediaShare>();
    std::shared_ptr<plat::http::HttpServer> server =
        plat::http::HttpServer::create(ZKLocalMediaHttpConnection::connectionClass<ZKScreenMediaHttpConnection>(share));
};

// The common options go in front of the case's own arguments. The body is discarded and -w prints
// the code, so the output is the bare status, such as "404"; curl exits with 0 on such a reply,
// which is why the text is compared.
std::string status(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}"});
    return runProcess(argv).out;
}

TEST(LocalMediaHttpConnection, UrlEscapesThePathAsAQueryValue) {
    // Slashes stay as they are, while a raw "&" would end the value and a raw "#" would start a
    // fragment. The percent sign is escaped too, as %25, so that "%g" is not taken for an escape.
    EXPECT_EQ(ZKLocalMediaHttpConnection::localVideoURL("10.0.0.2", 8080, "/m/a b&c+d#e?f%g.mp4"),
              "http://10.0.0.2:8080/LocalVideo.html?location=/m/a%20b%26c%2Bd%23e%3Ff%25g.mp4");
}

TEST(LocalMediaHttpConnection, ServesThePlayedFileWithRanges) {
    MediaServer media;
    auto file = media.home.path() / "a b&c.mp4";
    // The clip is generated as two seconds at 10 frames a second, which is the duration ffprobe
    // must find below.
    auto made = runProcess({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10",
                            "-c:v", "mpeg4", "-y", file.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    media.share->setServedFile(file);
    auto bytes = readFile(file);
    auto out = media.home.path() / "out.bin";

    // Both ends of a byte range are inclusive: 100-1099 is 1000 bytes, hence the end iterator at
    // 1100.
    auto result =
        runProcess({"curl", "-s", "-r", "100-1099", "-o", out.string(), "-w", "%{http_code}", media.localVideo(file)});
    EXPECT_EQ(result.out, "206");
    EXPECT_EQ(readFile(out), plat::Data(bytes.begin() + 100, bytes.begin() + 1100));

    // A later request of the same connection without a location gets the same file.
    auto twice = runProcess({"curl", "-s", "-o", "/dev/null", "-o", out.string(), "-w",
                             "%{http_code} %{num_connects}\n", media.localVideo(file), media.url("/LocalVideo.html")});
    // The second number on each line counts the connections opened for that transfer: 1 for the
    // first, 0 for the second, which proves that the connection was reused. Without that, the
    // request lacking a location would test something else.
    EXPECT_EQ(twice.out, "200 1\n200 0\n");
    EXPECT_EQ(readFile(out), bytes);

    auto probe = runProcess({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                             "default=noprint_wrappers=1", media.localVideo(file)});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_NE(probe.out.find("duration=2.0"), std::string::npos) << probe.out;
}

TEST(LocalMediaHttpConnection, ServesNothingElseAndNobodyElse) {
    MediaServer media;
    auto played = media.home.path() / "played.mp4";
    auto other = media.home.path() / "other.mp4";
    writeFile(played, support::randomBytes(4000, 1));
    writeFile(other, support::randomBytes(4000, 2));
    // The link has another name but resolves to the played file, so it must be served, unlike
    // other.mp4, which lies in the same folder.
    std::filesystem::create_symlink(played, media.home.path() / "link.mp4");
    media.share->setServedFile(played);

    struct Case {
        std::string name;
        std::vector<std::string> argv;
        std::string status;
    };
    const Case cases[] = {
        {"played file", {media.localVideo(played)}, "200"},
        {"through a link", {media.localVideo(media.home.path() / "link.mp4")}, "200"},
        {"another file", {media.localVideo(other)}, "404"},
        {"a folder", {media.localVideo(media.home.path())}, "404"},
        {"missing file", {media.localVideo(media.home.path() / "gone.mp4")}, "404"},
        {"document root", {media.url("/index.html")}, "200"},
        {"another host", {"--interface", "127.0.0.2", media.localVideo(played)}, "404"},
        {"document root, another host", {"--interface", "127.0.0.2", media.url("/index.html")}, "404"},
        {"GET with a 49-byte body",
         {"-X", "GET", "--data-binary", std::string(49, 'x'), media.localVideo(played)},
         "200"},
        {"GET with a 50-byte body",
         {"-X", "GET", "--data-binary", std::string(50, 'x'), media.localVideo(played)},
         "405"},
        {"POST", {"--data-binary", "x", media.localVideo(played)}, "405"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(status(c.argv), c.status);
    }

    // With the share emptied, the very request that got 200 in the first case must now get 404.
    media.share->setServedFile(std::nullopt);
    EXPECT_EQ(status({media.localVideo(played)}), "404");
}

}  // namespace
