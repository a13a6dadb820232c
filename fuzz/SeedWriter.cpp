// Writes the binary seeds of the fuzz targets with the project's own writers and fakes:
//   fuzz_seed_writer <fuzz/seeds folder>
// The text seeds are checked in as the tests' fixtures wrote them; rerun this after a format
// changes and commit what differs.

#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/ZKPicoFrame.h"
#include "app/sending/ZKPicoMediaStreamingCommand.h"
#include "app/sending/ZKPicoRequest.h"
#include "engine/renderer/tests/ImageTestFiles.h"
#include "game/GameMessages.h"
#include "game3d/core/tests/PvrFiles.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "platform/net/NetService.h"
#include "platform/services/cast/CastMessage.h"
#include "tests/support/peers/FakeProjector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Creates the folder with any missing parents and replaces a seed of the same name, so a rerun
// leaves no old bytes behind. The stream is a temporary, so the file is closed when the statement
// ends.
void writeSeed(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A made frame holds its prefix and command apart, while a seed needs them as one run of bytes,
// prefix first.
std::vector<uint8_t> joined(const plat::Data& a, const plat::Data& b) {
    std::vector<uint8_t> all(a.begin(), a.end());
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// Reads exactly `count` bytes from a blocking socket.
std::vector<uint8_t> readExactly(int fd, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t at = 0; at < count;) {
        // A stream socket may hand over fewer bytes than asked, so the rest is requested from
        // offset at. A close before count bytes have come returns 0 and ends the program, so a
        // partial frame never becomes a seed.
        const ssize_t got = ::recv(fd, bytes.data() + at, count - at, 0);
        if (got <= 0) {
            std::perror("recv");
            std::exit(1);
        }
        at += size_t(got);
    }
    return bytes;
}

// What the fake projector sends for each of its answers, one frame each, as the phone receives it.
void writeProjectorSeeds(const fs::path& folder) {
    support::FakeProjector projector;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(projector.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A completed connect only shows that the kernel took the connection; the projector is waited
    // for as well, so that it has a peer before the first answer is sent.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !projector.waitForConnection()) {
        std::perror("connect");
        std::exit(1);
    }
    // The lambdas hold the projector by reference and send nothing yet; each runs when the loop
    // below reaches its name.
    const std::vector<std::pair<std::string, std::function<void()>>> answers = {
        {"split-accept", [&] { projector.sendSplitAnswer(true, 2, 1); }},
        {"split-refuse", [&] { projector.sendSplitAnswer(false, 4, 3); }},
        {"notification", [&] { projector.sendNotification(1, 7, 9); }},
        {"query-info", [&] { projector.sendQueryInfoAnswer("http://192.168.203.1:8080/"); }},
        {"set-data", [&] { projector.sendSetDataAnswer(true); }},
        {"media-length", [&] { projector.sendMediaCommand(3, 2, 123456789); }},
        {"media-read", [&] { projector.sendMediaCommand(5, 2, 4096); }},
        {"media-seekable", [&] { projector.sendMediaCommand(4, 1, 1); }},
        {"media-start", [&] { projector.sendMediaCommand(1, 0, 0, 0); }},
    };
    // Each answer is read to its end before the next one is sent. Sending them all first would
    // also work on the wire, but here every name stays tied to the frame its own call produced.
    for (const auto& [name, send] : answers) {
        send();
        const auto prefix = readExactly(fd, ZKPicoFrame::kPrefixLength);
        // TCP keeps no message boundaries, so the length announced in the prefix is the only sign
        // of where this command ends.
        const auto length = ZKPicoFrame::commandLength(prefix).value();
        auto command = readExactly(fd, length);
        // The prefix stays in the seed because the projector command target reads the announced
        // length from it before it looks at the command.
        std::vector<uint8_t> frame = prefix;
        frame.insert(frame.end(), command.begin(), command.end());
        writeSeed(folder, name, frame);
    }
    ::close(fd);
    // The phone's own commands, framed as it writes them.
    const auto own = ZKPicoFrame::make(1, ZKPicoMediaStreamingCommand::readMediaStreamingCommand(8192));
    writeSeed(folder, "phone-media-read", joined(own.prefix, own.command));
    const auto split = ZKPicoFrame::make(2, ZKPicoRequest::autoSplitRequest());
    writeSeed(folder, "phone-split", joined(split.prefix, split.command));
}

// Writes two seeds for each payload, one for each piece size: the ping payload becomes "ping-255"
// and "ping-2". The frame bytes of the two are made from the same arguments, and the leading byte
// is what sets them apart.
void writeCastSeeds(const fs::path& folder) {
    using plat::cast::CastMessage;
    const std::vector<std::pair<std::string, std::string>> payloads = {
        {"receiver-status",
         R"({"type":"RECEIVER_STATUS","requestId":1,"status":{"volume":{"level":0.5,"muted":false},)"
         R"("applications":[{"appId":"CC1AD845","displayName":"App CC1AD845","sessionId":"s-1","transportId":"t-1",)"
         R"("statusText":"Ready","namespaces":[{"name":"urn:x-cast:com.google.cast.media"}]}]}})"},
        {"media-status",
         R"({"type":"MEDIA_STATUS","requestId":2,"status":[{"mediaSessionId":1,"playerState":"PLAYING",)"
         R"("currentTime":3.5,"playbackRate":1,"volume":{"level":1,"muted":false},"media":{"contentId":)"
         R"("http://192.168.203.2:8080/movie.mp4","contentType":"video/mp4","streamType":"BUFFERED","duration":60,)"
         R"("metadata":{"metadataType":0,"title":"Movie","images":[{"url":"http://192.168.203.2/a.jpg"}]}}}]})"},
        {"load-failed", R"({"type":"LOAD_FAILED","requestId":3})"},
        {"ping", R"({"type":"PING"})"},
    };
    for (const auto& [name, payload] : payloads) {
        // The first byte is the size of the pieces the stream arrives in.
        for (const uint8_t piece : {uint8_t(255), uint8_t(2)}) {
            const auto frame =
                CastMessage::text("receiver-0", "sender-0", "urn:x-cast:com.google.cast.media", payload).frame();
            std::vector<uint8_t> seed{piece};
            seed.insert(seed.end(), frame.begin(), frame.end());
            // The uint8_t is promoted to int for to_string, so the name ends in readable digits
            // and not in a raw byte.
            writeSeed(folder, name + "-" + std::to_string(piece), seed);
        }
    }
}

// Covers two shapes of archive: a generic device that holds another record, its remote host, and a
// projector device with plain fields only.
void writeArchiveSeeds(const fs::path& folder) {
    auto host = ZKRemoteHost::create();
    host->setIpAddress("192.168.203.1");
    host->setVendor("lumora");
    host->setParameters(ZKPrototypeDevice::StringDictionary{{"family", "lumora"}, {"hostname", "Living"}});
    auto generic = ZKGenericDevice::create();
    // The host is filled in before it is attached, and both records carry the same address, as two
    // views of one receiver.
    generic->setRemoteHost(host);
    generic->setIpAddress("192.168.203.1");
    const auto data = plat::KeyedArchiver::archivedDataWithRootObject(*generic);
    writeSeed(folder, "generic-device", std::vector<uint8_t>(data.begin(), data.end()));
    auto projector = ZKProjectorDevice::create();
    projector->setIpAddress("192.168.203.7");
    projector->setDeviceModel("P1");
    const auto projectorData = plat::KeyedArchiver::archivedDataWithRootObject(*projector);
    writeSeed(folder, "projector-device", std::vector<uint8_t>(projectorData.begin(), projectorData.end()));
}

// UserDefaults writes this file itself, so the folder is created here and not through writeSeed.
void writeDefaultsSeed(const fs::path& folder) {
    fs::create_directories(folder);
    const auto file = folder / "defaults";
    // A file left by an earlier run is removed before UserDefaults opens the path, so no old key
    // can carry over into the new seed.
    fs::remove(file);
    plat::UserDefaults defaults(file);
    // One value of each of four kinds is stored: a string, an integer, a boolean and raw data.
    defaults.setString("lumora", "vendorString");
    defaults.setInteger(3, "volume");
    defaults.setBool(true, "firstRun");
    defaults.setData(plat::Data{1, 2, 3}, "lastDevice");
    // The values are pushed out to the file here, once all four are set.
    defaults.synchronize();
}

// Makes a small picture that is the same on every run, so the seeds encoded from it differ only
// when an encoder does.
plat::Image testPattern() {
    std::vector<uint8_t> pixels(8 * 6 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The cast keeps the low eight bits: bytes 0 to 3 are 0, 37, 74 and 111, and byte 7 is 259
        // - 256 = 3. As 37 is odd, no value repeats within the 192 bytes, and alpha varies along
        // with the colours.
        pixels[i] = uint8_t(i * 37);
    }
    // A row is 8 * 4 = 32 bytes with no padding, which matches the 8 * 6 * 4 bytes allocated
    // above.
    return plat::Image::fromPixels(8, 6, pixels.data(), 8 * 4, plat::Image::PixelFormat::RGBA,
                                   plat::Image::AlphaMode::Straight);
}

// Encodes the same pattern with both codecs. JPEG has no alpha channel, so the pattern's varying
// alpha can survive only in the PNG.
void writePictureSeeds(const fs::path& folder) {
    const auto png = plat::encodePNG(testPattern()).value();
    writeSeed(folder, "pattern.png", std::vector<uint8_t>(png.begin(), png.end()));
    const auto jpeg = plat::encodeJPEG(testPattern(), 0.7).value();
    writeSeed(folder, "pattern.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
}

void writeEngineImageSeeds(const fs::path& folder) {
    using namespace lumo2d::testing;
    // Sixteen pixels with every channel at 0x80, so the picture is an even grey at about half
    // opacity.
    std::vector<uint8_t> rgba(4 * 4 * 4, 0x80);
    writeSeed(folder, "rgba.png", writePng(PNG_FORMAT_RGBA, 4, 4, rgba.data()));
    auto tga = tgaHeader(2, 2, 2, 32);
    // The resize only appends: the header bytes stay, and 2 * 2 * 4 = 16 bytes of 0x40 follow as
    // the pixels of a 2 by 2 picture at 32 bits each.
    tga.resize(tga.size() + 2 * 2 * 4, 0x40);
    writeSeed(folder, "true-colour.tga", tga);
    writeSeed(folder, "dxt1.dds", ddsFile(8, 2, "DXT1"));
    writeSeed(folder, "dxt5.dds", ddsFile(4, 1, "DXT5"));
    // This PNG is the source of the next three seeds. In ImageMagick's notation "png:-" reads
    // standard input and "jpg:-" writes standard output, so the format names steer the conversion
    // without any file name.
    const Bytes png = writePng(PNG_FORMAT_RGBA, 4, 4, rgba.data());
    writeSeed(folder, "small.jpg", convert({"png:-", "-quality", "70", "jpg:-"}, png));
    writeSeed(folder, "small.webp", convert({"png:-", "webp:-"}, png));
    writeSeed(folder, "small.tiff", convert({"png:-", "-compress", "none", "tiff:-"}, png));
}

// Compresses the text in one call; windowBits also picks the wrapper, 15 for a zlib stream and 15
// + 16 = 31 for a gzip one.
std::vector<uint8_t> deflated(const std::string& text, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the wrapper and settings, so it is asked for after the stream is
    // initialised. A buffer of at least that size lets the single Z_FINISH call below complete.
    std::vector<uint8_t> out(deflateBound(&stream, text.size()) + 32);
    // The cast is there because zlib declares next_in without const by default; deflate only reads
    // through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case, so it is trimmed to the bytes really produced;
    // otherwise zeros would trail the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// "LMZ!", compression type 0 (zlib), version 2, reserved, the inflated length big-endian, zlib data.
void writeContainerSeeds(const fs::path& folder) {
    const std::string body = "<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>1</integer></dict></plist>";
    std::vector<uint8_t> lmz = {'L', 'M', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const uint32_t length = uint32_t(body.size());
    // Takes the highest byte first: the 81 bytes of body become 0, 0, 0, 81. These four bytes
    // complete a 16-byte header, and the compressed data must start right after it.
    for (int shift = 24; shift >= 0; shift -= 8) {
        lmz.push_back(uint8_t(length >> shift));
    }
    const auto zlib = deflated(body, 15);
    lmz.insert(lmz.end(), zlib.begin(), zlib.end());
    writeSeed(folder, "plist.lmz", lmz);
    // The gzip seed holds the same body but stands alone, since its own magic bytes identify it
    // and no "LMZ!" header is needed.
    writeSeed(folder, "plist.gz", deflated(body, 15 + 16));
}

void writeTxtSeeds(const fs::path& folder) {
    const auto cast = plat::net::NetService::dataFromTXTRecordDictionary({{"id", plat::Data{'a', 'b', '1', '2'}},
                                                                          {"md", plat::Data{'C', 'a', 's', 't'}},
                                                                          {"fn", plat::Data{'L', 'i', 'v'}}});
    writeSeed(folder, "cast", std::vector<uint8_t>(cast.begin(), cast.end()));
    // The flag key has an empty value, so this record covers an entry with no value bytes next to
    // an ordinary one.
    const auto box = plat::net::NetService::dataFromTXTRecordDictionary(
        {{"vendor", plat::Data{'l', 'u', 'm'}}, {"flag", plat::Data{}}});
    writeSeed(folder, "box", std::vector<uint8_t>(box.begin(), box.end()));
}

}  // namespace

// PVR files of both versions: plain, with levels and metadata, a cube map, and PVRTC.
void writePvrSeeds(const fs::path& folder) {
    using Hollo3D::testing::pvrFile;
    using Hollo3D::testing::PvrShape;
    // Each shape names only what differs from the defaults of PvrShape. Four levels are the full
    // chain for 8 by 4: 8x4, 4x2, 2x1 and 1x1. The PVRTC shape sets bytesPerPixel to 0, as that
    // format packs pixels into blocks of less than one byte per pixel.
    const std::vector<std::pair<std::string, PvrShape>> shapes = {
        {"v3-rgba.pvr", PvrShape{}},
        {"v3-levels-metadata.pvr", PvrShape{.width = 8, .height = 4, .levels = 4, .metadata = 12}},
        {"v3-cube.pvr", PvrShape{.faces = 6, .levels = 2}},
        {"v3-pvrtc.pvr", PvrShape{.format = 3, .bytesPerPixel = 0, .width = 8, .height = 8}},
        {"v2-rgba.pvr", PvrShape{.version = 2, .format = 0x12, .levels = 3}},
        {"v2-cube.pvr", PvrShape{.version = 2, .format = 0x12, .faces = 6}},
    };
    for (const auto& [name, shape] : shapes) {
        const std::string bytes = pvrFile(shape);
        writeSeed(folder, name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
}

// The 3D engine's loader takes the extension from the first byte (0 ".png", 1 ".jpg", 2 ".bmp",
// 3 ".pvr"): the engine image seeds and the PVR seeds behind theirs.
void writeTexture3DSeeds(const fs::path& folder, const fs::path& seeds) {
    // The value 3 | 8 is 11: its low two bits are still 3, the number for ".pvr", and one higher
    // bit is set as well.
    const std::vector<std::pair<std::string, uint8_t>> sources = {
        {"image/rgba.png", 0}, {"image/small.jpg", 1}, {"pvr/v3-levels-metadata.pvr", 3 | 8}, {"pvr/v2-cube.pvr", 3}};
    for (const auto& [source, extension] : sources) {
        // Reads back files that the image and PVR writers have put under the same root, so those
        // must run first. A source that cannot be opened would leave a seed of just the extension
        // byte.
        std::ifstream in(seeds / source, std::ios::binary);
        std::vector<uint8_t> seed = {extension};
        // The stream buffer iterator copies raw bytes; a formatted istream_iterator would skip
        // those that look like white space and damage the picture.
        seed.insert(seed.end(), std::istreambuf_iterator<char>(in), {});
        // Only the last part of the source path is kept, so "image/rgba.png" is written as
        // "rgba.png" in this folder.
        writeSeed(folder, fs::path(source).filename().string(), seed);
    }
}

// Game messages as the game message target takes them: a head byte (bit 0 to the host, bits 1-2
// the sender), a big-endian u16 length and the message.
class MessageRun {
public:
    // The shift binds tighter than the or: sender 0 gives head 1, sender 1 gives 3 and sender 2
    // gives 5. Messages to the client use head 0, which means sender 0.
    MessageRun& toHost(int sender, const plat::peer::BitStream& message) { return add(1 | sender << 1, message); }
    MessageRun& toClient(const plat::peer::BitStream& message) { return add(0, message); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    // Appends one packet and returns the run, so that calls can be chained in the order the
    // packets are to arrive. The length field has 16 bits, so a message must stay below 65536
    // bytes.
    MessageRun& add(int head, const plat::peer::BitStream& message) {
        m_bytes.push_back(uint8_t(head));
        // High byte first: a message of 300 bytes is written as 1, 44, since 1 * 256 + 44 = 300.
        m_bytes.push_back(uint8_t(message.GetNumberOfBytesUsed() >> 8));
        m_bytes.push_back(uint8_t(message.GetNumberOfBytesUsed()));
        m_bytes.insert(m_bytes.end(), message.GetData(), message.GetData() + message.GetNumberOfBytesUsed());
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};

// Each run is replayed in order against one host and one client that start empty, so order
// matters: logins come before moves, and a player list before messages that refer to its ids.
void writeGameMessageSeeds(const fs::path& folder) {
    using namespace GameMessages;
    const std::vector<PlayerEntry> players = {{1, "Ann"}, {2, "Bo"}};
    MessageRun dice;
    // The host's half of the game: sender 0 is Ann and sender 1 is Bo. They log in, sender 0 moves
    // the game on, each bids in turn, and sender 0 challenges the last bid.
    dice.toHost(0, Login("Ann", "pw")).toHost(1, Login("Bo", "pw")).toHost(0, LiarDice(DICE_NEXT));
    dice.toHost(0, DiceBid(3, 2)).toHost(1, DiceBid(4, 2)).toHost(0, LiarDice(DICE_CHALLENGE));
    // The client's half names the players as 1 and 2, the ids given in the list, and ends with a
    // leave, a return to the room and a login reply.
    dice.toClient(PlayerList(players)).toClient(DiceRound({{1, {0, 1, 2, 3, 4}}, {2, {5, 5, 0, 0, 1}}}));
    dice.toClient(DiceTurnMessage({2, 3, 2})).toClient(LiarDice(DICE_CHALLENGE)).toClient(DiceResult(1, 2));
    dice.toClient(PlayerLeave(2)).toClient(LiarDice(DICE_ROOM)).toClient(LoginReply(1));
    writeSeed(folder, "liars-dice", dice.bytes());

    MessageRun jack;
    // Both bets are in before the first hit, and the senders keep the same meaning as in the dice
    // run.
    jack.toHost(0, Login("Ann", "pw")).toHost(1, Login("Bo", "pw")).toHost(0, JackBet(50)).toHost(1, JackBet(20));
    jack.toHost(0, BlackJack(JACK_HIT)).toHost(0, BlackJack(JACK_DOUBLE)).toHost(1, BlackJack(JACK_STAND));
    jack.toHost(1, BlackJack(JACK_INSURANCE_TAKE)).toHost(0, BlackJack(JACK_INSURANCE_REFUSE));
    jack.toClient(PlayerList(players))
        .toClient(BlackJack(JACK_NEW_HAND))
        .toClient(JackDealMessage({{0, 51}, {12, 25}}));
    jack.toClient(BlackJack(JACK_INSURANCE_OFFER)).toClient(BlackJack(JACK_INSURANCE_CLOSED));
    jack.toClient(BlackJack(JACK_YOUR_TURN))
        .toClient(JackCard(38))
        .toClient(DealerHand(22, true))
        .toClient(JackRank(0));
    writeSeed(folder, "black-jack", jack.bytes());

    // Every message with fields, cut one byte short, then whole.
    MessageRun cut;
    for (const plat::peer::BitStream& message :
         {PlayerList(players), DiceRound({{1, {0, 1, 2, 3, 4}}}), DiceTurnMessage({1, 2, 3}), DiceResult(1, 2),
          JackDealMessage({{0, 1}, {2, 3}}), JackCard(5), DealerHand(20, false), JackRank(1), PlayerLeave(1)}) {
        // The shortened copy gets its own, smaller length in the packet head, so the packet after
        // it still starts at the right place; only the message inside lacks its last byte.
        plat::peer::BitStream shorter(message.GetData(), message.GetNumberOfBytesUsed() - 1);
        cut.toClient(shorter).toClient(message);
    }
    // Sender 2 sends its whole login before either bid, so the bids come from a sender the host
    // has already heard from.
    for (const plat::peer::BitStream& message : {Login("Cy", ""), DiceBid(1, 1), JackBet(5)}) {
        plat::peer::BitStream shorter(message.GetData(), message.GetNumberOfBytesUsed() - 1);
        cut.toHost(2, shorter).toHost(2, message);
    }
    writeSeed(folder, "cut-short", cut.bytes());

    // Names longer than the readers keep, and an empty one.
    MessageRun names;
    // At 300 characters the names also exceed 255, the most a one-byte length could express.
    names.toHost(0, Login(std::string(300, 'a'), "")).toClient(PlayerList({{1, std::string(300, 'n')}, {2, ""}}));
    writeSeed(folder, "long-names", names.bytes());
}

// Takes the seeds folder as its only argument and fills one subfolder for each kind of input; any
// other argument count prints the usage and returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer <fuzz/seeds folder>\n");
        return 2;
    }
    const fs::path seeds = argv[1];
    writeProjectorSeeds(seeds / "projector");
    writeCastSeeds(seeds / "cast");
    writeArchiveSeeds(seeds / "archive");
    writeDefaultsSeed(seeds / "defaults");
    writePictureSeeds(seeds / "picture");
    writeEngineImageSeeds(seeds / "image");
    writeContainerSeeds(seeds / "container");
    writeTxtSeeds(seeds / "txt");
    writePvrSeeds(seeds / "pvr");
    // Has to stay after the image and PVR writers, because it builds its seeds from their files on
    // disk.
    writeTexture3DSeeds(seeds / "texture3d", seeds);
    writeGameMessageSeeds(seeds / "gamemessage");
    return 0;
}
