// The MJPEG server against real clients on loopback: raw sockets for the exact bytes, curl and
// ffmpeg as the receivers' stand-ins. Traffic is real; time-outs run on the manual clock.

#include "app/sending/ZKMJpegHttpServer.h"
#include "platform/core/ManualClock.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/net/SocketError.h"
#include "platform/net/tests/Recorders.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace {

using nettest::TcpRecorder;
using plat::net::TcpSocket;
using plat::testing::ManualClock;
using plat::testing::waitUntil;
using support::bytesOf;
using support::textOf;

// The reply header as a receiver sees it, line by line.
const std::string kReplyHeader =
    "HTTP/1.0 200 OK\r\n"
    "Server: LumoraStreamer\r\n"
    "Connection: close\r\n"
    "Max-Age: 0\r\n"
    "Expires: 0\r\n"
    "Cache-Control: no-store, no-cache, must-revalidate, pre-check=0, post-check=0, max-age=0\r\n"
    "Pragma: no-cache\r\n"
    "Content-Type:multipart/x-mixed-replace;boundary=lumoramjpegstreamer\r\n"
    "\r\n"
    "--lumoramjpegstreamer\r\n";

std::string framePart(const std::string& jpeg) {
    return "Content-type:image/jpeg\r\nContent-Length:" + std::to_string(jpeg.size()) + "\r\n\r\n" + jpeg +
           "\r\n--lumoramjpegstreamer\r\nContent-type:image/jpeg\r\n\r\n\r\n--lumoramjpegstreamer\r\n";
}

// A raw client that reads exactly what it is told to.
struct Client {
    explicit Client(uint16_t port) { EXPECT_EQ(socket->connect("127.0.0.1", port, 5.0), std::nullopt); }

    // The next `length` bytes, or "" when they do not come within `realSeconds`.
    std::string read(size_t length, double realSeconds = 10.0) {
        size_t before = recorder->readsNow().size();
        socket->readToLength(length, TcpSocket::kNoTimeout, 0);
        if (!recorder->waitFor([&] { return recorder->reads.size() > before; }, realSeconds)) {
            return "";
        }
        return recorder->readsNow().back().second;
    }

    std::shared_ptr<TcpRecorder> recorder = std::make_shared<TcpRecorder>();
    std::shared_ptr<TcpSocket> socket = TcpSocket::create(recorder, plat::DispatchQueue::serial("test.client"));
};

// A program run on a thread of its own, for the clients that read until the stream ends.
struct Background {
    explicit Background(std::vector<std::string> argv)
        : thread([this, argv] {
              result = support::runProcess(argv);
              done = true;
          }) {}
    ~Background() {
        if (thread.joinable()) {
            thread.join();
        }
    }
    support::ProcessResult finish() {
        waitUntil([&] { return done.load(); }, 30.0);
        thread.join();
        return result;
    }

    std::atomic<bool> done = false;
    support::ProcessResult result;
    std::thread thread;
};

// A server started on a free port that serves 127.0.0.1, counting its ready calls.
struct ServedStream {
    ServedStream() {
        server->setReceiverAddress("127.0.0.1");
        server->setReadyHandler([calls = readyCalls] { ++*calls; });
        bool started = false;
        server->startOnPort(
            0, [&] { started = true; }, [](auto&) {});
        EXPECT_TRUE(started);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server->port()) + "/"; }

    TestHome home;
    ManualClock clock;
    // Shared with the handler: a write's report may still be on its way when the test ends.
    std::shared_ptr<std::atomic<int>> readyCalls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<ZKMJpegHttpServer> server = ZKMJpegHttpServer::create();
};

plat::Data jpegOfShade(int shade) {
    plat::Image image(64, 48);
    uint32_t* pixels = image.mutablePixels();
    for (int i = 0; i < 64 * 48; ++i) {
        pixels[i] = plat::premultipliedPixel(uint8_t(shade * 37), uint8_t(i % 64 * 4), uint8_t(shade * 11), 255);
    }
    return plat::encodeJPEG(image, 0.8).value();
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MJpegHttpServer, CurlGetsTheHeaderAndOnlyTheNewestWaitingFrame) {
    ServedStream stream;
    stream.server->sendJpgData(bytesOf("older frame"));
    stream.server->sendJpgData(bytesOf("newest frame"));
    EXPECT_TRUE(stream.server->isReadyToSend());

    // curl sends a request and waits for it to be answered; the header comes regardless.
    Background curl({"curl", "-s", "-i", "--max-time", "20", stream.url()});
    ASSERT_TRUE(waitUntil([&] { return *stream.readyCalls == 1; }));
    stream.server->stop();
    auto result = curl.finish();

    EXPECT_EQ(kReplyHeader.size(), 286u);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kReplyHeader + framePart("newest frame"));
}

TEST(MJpegHttpServer, EachFrameIsOneExactPartAfterTheHeader) {
    ServedStream stream;
    Client client(stream.server->port());  // sends nothing at all
    ASSERT_EQ(client.read(kReplyHeader.size()), kReplyHeader);

    std::string jpeg = textOf(support::randomBytes(1000, 7));
    stream.server->sendJpgData(bytesOf(jpeg));
    std::string part = client.read(1125);
    EXPECT_EQ(part.substr(0, 48), "Content-type:image/jpeg\r\nContent-Length:1000\r\n\r\n");
    EXPECT_EQ(part, framePart(jpeg));
    ASSERT_TRUE(waitUntil([&] { return *stream.readyCalls == 1; }));
    EXPECT_TRUE(stream.server->isReadyToSend());

    // A frame larger than the socket buffers is still being written until the client reads it.
    const plat::Data big(24 << 20, 0xAB);
    const size_t bigPart = ZKMJpegHttpServer::frameBuffer(big).size();
    stream.server->sendJpgData(big);
    EXPECT_FALSE(stream.server->isReadyToSend());
    // The read takes 1.7-2.4 s under the sanitizers at a load of 30 on 8 cores, 3-4.8 s with four
    // runs at once: copies of the frame and first touches of fresh memory, no waiting. Three times
    // that still catches a write path that stalls.
    EXPECT_EQ(client.read(bigPart, 15.0).size(), bigPart);
    ASSERT_TRUE(waitUntil([&] { return *stream.readyCalls == 2; }));
    EXPECT_TRUE(stream.server->isReadyToSend());

    // N bytes cost N + 121 + the digits of N.
    for (auto [size, wire] : std::vector<std::pair<size_t, size_t>>{{1, 123}, {9, 131}, {10, 133}, {123456, 123583}}) {
        EXPECT_EQ(ZKMJpegHttpServer::frameBuffer(plat::Data(size, 0xFF)).size(), wire) << size;
    }
}

TEST(MJpegHttpServer, FfmpegReadsTheFramesSent) {
    ServedStream stream;
    std::filesystem::path out = stream.home.path() / "frames";
    std::filesystem::create_directories(out);
    std::vector<plat::Data> sent{jpegOfShade(0)};
    stream.server->sendJpgData(sent[0]);  // waits for ffmpeg to connect
    Background ffmpeg({"timeout", "20", "ffmpeg", "-nostdin", "-loglevel", "warning", "-f", "mpjpeg", "-i",
                       stream.url(), "-frames:v", "10", "-c:v", "copy", (out / "f%d.jpg").string()});

    // One frame after each completed write, until ffmpeg has what it wants.
    while (waitUntil([&] { return *stream.readyCalls == int(sent.size()) || ffmpeg.done; }) && !ffmpeg.done &&
           sent.size() < 40) {
        sent.push_back(jpegOfShade(int(sent.size())));
        stream.server->sendJpgData(sent.back());
    }
    auto result = ffmpeg.finish();
    stream.server->stop();

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Every frame comes out whole, each followed by the empty part that trails it, as an empty file.
    std::vector<std::string> expected, written;
    for (int i = 1; i <= 10; ++i) {
        expected.push_back(i % 2 ? textOf(sent.at(size_t(i / 2))) : "");
        written.push_back(fileText(out / ("f" + std::to_string(i) + ".jpg")));
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(written[i].size(), expected[i].size()) << i;
    }
    EXPECT_TRUE(written == expected);
    EXPECT_FALSE(std::filesystem::exists(out / "f11.jpg"));
}

TEST(MJpegHttpServer, NewestClientReplacesTheServedOneAndStrangersAreRefused) {
    ServedStream stream;
    Client first(stream.server->port());
    ASSERT_EQ(first.read(kReplyHeader.size()), kReplyHeader);
    Client second(stream.server->port());
    ASSERT_EQ(second.read(kReplyHeader.size()), kReplyHeader);
    ASSERT_TRUE(first.recorder->waitForDisconnect());

    // Another address on this host: closed at once, without a byte, and the stream goes on.
    auto stranger =
        support::runProcess({"curl", "-s", "-i", "--max-time", "20", "--interface", "127.0.0.2", stream.url()});
    EXPECT_NE(stranger.exitCode, 0);
    EXPECT_EQ(stranger.out, "");
    stream.server->sendJpgData(bytesOf("frame"));
    EXPECT_EQ(second.read(framePart("frame").size()), framePart("frame"));
    EXPECT_TRUE(second.socket->isConnected());

    // With no receiver address, nobody is served.
    stream.server->setReceiverAddress("");
    Client nobody(stream.server->port());
    ASSERT_TRUE(nobody.recorder->waitForDisconnect());
    EXPECT_TRUE(nobody.recorder->readsNow().empty());
}

TEST(MJpegHttpServer, ClientLostDuringAWriteLeavesTheServerReady) {
    ServedStream stream;
    const plat::Data huge(64 << 20, 0xD8);  // more than loopback buffers hold

    // A client that stops reading: its write times out after 10 s and it is dropped.
    Client stalled(stream.server->port());
    ASSERT_EQ(stalled.read(kReplyHeader.size()), kReplyHeader);
    stream.server->sendJpgData(huge);
    stream.clock.advance(9.9);
    EXPECT_FALSE(stream.server->isReadyToSend());
    stream.clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return *stream.readyCalls == 1; }));
    EXPECT_TRUE(stream.server->isReadyToSend());

    // A frame with nobody connected waits for the next client.
    stream.server->sendJpgData(bytesOf("waiting"));
    Client next(stream.server->port());
    EXPECT_EQ(next.read(kReplyHeader.size() + framePart("waiting").size()), kReplyHeader + framePart("waiting"));
    ASSERT_TRUE(waitUntil([&] { return *stream.readyCalls == 2; }));

    // A client replaced while its write is outstanding: ready again at once.
    stream.server->sendJpgData(huge);
    EXPECT_FALSE(stream.server->isReadyToSend());
    Client replacement(stream.server->port());
    ASSERT_EQ(replacement.read(kReplyHeader.size()), kReplyHeader);
    ASSERT_TRUE(waitUntil([&] { return *stream.readyCalls == 3; }));
    stream.server->sendJpgData(bytesOf("after"));
    EXPECT_EQ(replacement.read(framePart("after").size()), framePart("after"));
}

TEST(MJpegHttpServer, StartStopAndPort) {
    TestHome home;
    ManualClock clock;
    std::vector<std::string> calls;
    auto record = [&](const std::string& name) {
        return [&calls, name](const std::optional<plat::Error>& error) {
            calls.push_back(name + (error ? " error" : " none"));
        };
    };
    auto server = ZKMJpegHttpServer::create();
    EXPECT_EQ(server->port(), 0);
    server->startOnPort(
        0, [&] { calls.push_back("started"); }, record("disconnect"));
    uint16_t port = server->port();
    EXPECT_NE(port, 0);
    Client client(port);
    ASSERT_TRUE(client.recorder->waitForEvents(1));
    EXPECT_EQ(client.recorder->eventsNow()[0], "connect 127.0.0.1:" + std::to_string(port));

    // The port in use, for another server; stopping runs the disconnect block once.
    auto other = ZKMJpegHttpServer::create();
    other->startOnPort(
        port, [&] { calls.push_back("other started"); }, record("other"));
    EXPECT_EQ(other->port(), 0);
    server->stop();
    server->stop();
    EXPECT_EQ(server->port(), 0);
    ASSERT_TRUE(client.recorder->waitForDisconnect());

    // A second start while listening fails and leaves the server listening.
    server->startOnPort(
        0, [&] { calls.push_back("started again"); }, record("disconnect"));
    port = server->port();
    server->startOnPort(
        0, [&] { calls.push_back("started twice"); }, record("second start"));
    EXPECT_EQ(server->port(), port);
    EXPECT_EQ(calls, (std::vector<std::string>{"started", "other error", "disconnect none", "started again",
                                               "second start error"}));
}

}  // namespace
