/*
 * Checks inflating of zlib, gzip, raw DEFLATE and LMZ data against streams made on the spot by
 * zlib and by the gzip program. Helpers build the sample text, pack it and write LMZ headers;
 * inflateAll then runs the growing-buffer path and copies the result so that the heap block can be
 * freed at once. The output of the allocating calls belongs to the caller and is released with
 * free, while inflateExactly writes into the caller's own memory. Failing calls must set the
 * output pointer to null, and sizes claimed by headers, trailers or hints are checked against what
 * the stream really holds.
 */
#include "engine/base/ZipUtils.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

using namespace lumo2d;

namespace {

// Compressible but not trivial: words drawn at random.
std::string sampleData(size_t size, unsigned seed = 1) {
    const char* words[] = {"lumo ", "tile ", "sprite ", "atlas ", "frame ", "\n", "0123 "};
    // The same seed gives the same bytes on every run, while another seed gives different text of
    // the same size.
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        s += words[rng() % 7];
    }
    // The last word usually overshoots, so the text is cut back to exactly the size asked for.
    s.resize(size);
    return s;
}

std::string zlibCompress(const std::string& data) {
    // compressBound gives the largest size the result can have. compress2 then replaces size with
    // the real length, to which the string is cut.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                        data.size(), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// The data goes in through standard input and -c sends the result to standard output, so no files
// are written. The machine running the tests must have a gzip program.
std::string gzipCompress(const std::string& data) {
    const support::ProcessResult r = support::runProcess({"gzip", "-9", "-c"}, data);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

const unsigned char* bytesOf(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

struct Inflated {
    int status = 0;
    ssize_t length = 0;
    std::string bytes;
    size_t capacity = 0;
};

// Copies the output into a string and frees the heap block. The capacity is what the allocator
// really set aside, which may be somewhat more than was requested, so tests should compare it with
// a range and not an exact number.
Inflated inflateAll(const std::string& in, ssize_t hint = ZipUtils::kInflateHint) {
    unsigned char* out = nullptr;
    Inflated r;
    r.status = ZipUtils::inflateMemoryWithHint(bytesOf(in), static_cast<ssize_t>(in.size()), &out, &r.length, hint);
    if (out != nullptr) {
        r.bytes.assign(reinterpret_cast<char*>(out), static_cast<size_t>(r.length));
        r.capacity = malloc_usable_size(out);
        std::free(out);
    }
    return r;
}

// Builds the 16-byte header: four signature bytes, type and version with two bytes each, four
// fixed bytes, and the length in four. Numbers are stored with the highest byte first, so a length
// of 50000, or 0xC350, becomes 00 00 C3 50.
std::string lmzHeader(const char* signature, uint16_t type, uint16_t version, uint32_t length) {
    std::string h(signature, 4);
    const unsigned char fields[] = {static_cast<unsigned char>(type >> 8),
                                    static_cast<unsigned char>(type),
                                    static_cast<unsigned char>(version >> 8),
                                    static_cast<unsigned char>(version),
                                    0xDE,
                                    0xAD,
                                    0xBE,
                                    0xEF,
                                    static_cast<unsigned char>(length >> 24),
                                    static_cast<unsigned char>(length >> 16),
                                    static_cast<unsigned char>(length >> 8),
                                    static_cast<unsigned char>(length)};
    h.append(reinterpret_cast<const char*>(fields), sizeof fields);
    return h;
}

}  // namespace

// zlib and gzip wrappings of the same data inflate to the same bytes; 1 MB from 256 KB takes
// two doublings.
TEST(ZipUtils, InflatesZlibAndGzip) {
    const std::string data = sampleData(1 << 20);
    const std::string gz = gzipCompress(data);
    ASSERT_TRUE(ZipUtils::isGZipBuffer(bytesOf(gz), static_cast<ssize_t>(gz.size())));
    for (const std::string& packed : {zlibCompress(data), gz}) {
        const Inflated r = inflateAll(packed);
        EXPECT_EQ(r.status, Z_OK);
        EXPECT_TRUE(r.bytes == data);
        // The buffer has to hold the full megabyte but stay below two, which rules out one
        // doubling too many.
        EXPECT_GE(r.capacity, size_t{1} << 20);
        EXPECT_LT(r.capacity, size_t{2} << 20);
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::inflateMemory(bytesOf(gz), static_cast<ssize_t>(gz.size()), &out), 1 << 20);
    std::free(out);
}

// Cut-short, corrupt and dictionary streams fail cleanly with out null.
TEST(ZipUtils, BadStreamsFail) {
    const std::string data = sampleData(300000);
    const std::string gz = gzipCompress(data);
    const support::ProcessResult cut = support::runProcess({"head", "-c", std::to_string(gz.size() / 2)}, gz);
    ASSERT_EQ(cut.exitCode, 0);

    std::string corrupt = zlibCompress(data);
    // Two neighbouring bytes in the middle are changed, leaving the zlib header and the checksum
    // at the end intact. The damage can therefore only be noticed while decoding or when the
    // checksum is compared.
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() / 2 + 1] ^= 0x55;

    std::string dict(64, '\0');  // a zlib stream that asks for a preset dictionary
    {
        z_stream s{};
        deflateInit(&s, 9);
        // The dictionary has to be set after deflateInit and before the first deflate call. It
        // marks the stream header, so that inflating stops and asks for the same dictionary, which
        // must count as a data error here.
        deflateSetDictionary(&s, reinterpret_cast<const Bytef*>("lumo"), 4);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>("lumo lumo"));
        s.avail_in = 9;
        s.next_out = reinterpret_cast<Bytef*>(dict.data());
        s.avail_out = static_cast<uInt>(dict.size());
        deflate(&s, Z_FINISH);
        // total_out is the real length of the stream and is read while the deflate state still
        // exists.
        dict.resize(s.total_out);
        deflateEnd(&s);
    }

    // The first ten bytes of the gzip data are its fixed header with no compressed body behind it.
    // The plain text and the empty input have no valid header at all.
    const std::string inputs[] = {cut.out, gz.substr(0, 10), corrupt, dict, "not compressed at all", ""};
    for (const std::string& in : inputs) {
        // A start value other than null shows that the failing call itself clears the pointer. It
        // points to no real memory and must never be read or freed.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        ssize_t length = 7;
        EXPECT_EQ(ZipUtils::inflateMemoryWithHint(bytesOf(in), static_cast<ssize_t>(in.size()), &out, &length, 4096),
                  Z_DATA_ERROR);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(ZipUtils::inflateMemory(bytesOf(in), static_cast<ssize_t>(in.size()), &out), 0);
        EXPECT_EQ(out, nullptr);
    }
}

// An output beyond the size limit stops with out of memory instead of growing on.
TEST(ZipUtils, InflateStopsAtSizeLimit) {
    // kMaxInflatedSize + 1 zero bytes, deflated a megabyte at a time.
    const std::string zeros(1 << 20, '\0');
    std::string packed(8 << 20, '\0');
    z_stream s{};
    deflateInit(&s, 1);
    s.next_out = reinterpret_cast<Bytef*>(packed.data());
    s.avail_out = static_cast<uInt>(packed.size());
    for (ssize_t left = ZipUtils::kMaxInflatedSize + 1; left > 0; left -= static_cast<ssize_t>(zeros.size())) {
        // deflate moves next_in forward, so each round points it back at the same block of zeros.
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        s.avail_in = static_cast<uInt>(std::min<ssize_t>(left, static_cast<ssize_t>(zeros.size())));
        // Only the round that takes the last bytes asks to finish, and it must report the end of
        // the stream; the earlier ones report Z_OK. If packed were too small, this check would
        // fail before the inflate call is reached.
        ASSERT_EQ(deflate(&s, left <= static_cast<ssize_t>(zeros.size()) ? Z_FINISH : Z_NO_FLUSH),
                  left <= static_cast<ssize_t>(zeros.size()) ? Z_STREAM_END : Z_OK);
    }
    packed.resize(s.total_out);
    deflateEnd(&s);
    unsigned char* out = nullptr;
    ssize_t length = 0;
    EXPECT_EQ(ZipUtils::inflateMemoryWithHint(bytesOf(packed), static_cast<ssize_t>(packed.size()), &out, &length,
                                              ZipUtils::kInflateHint),
              Z_MEM_ERROR);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtils, RecognisesContainers) {
    const std::string header = lmzHeader("LMZ!", 0, 0, 0);
    struct Case {
        std::string bytes;
        bool gzip, ccz;
    };
    // Two bytes are enough to recognise gzip, while an LMZ file needs its whole 16-byte header, as
    // the row with 15 bytes shows. Recognition says nothing about the body: a bare header passes,
    // and "LMZp" is recognised here although inflating such a file is expected to fail in the next
    // test.
    const Case cases[] = {
        {"\x1F\x8B", true, false},
        {"\x1F", false, false},
        {"\x1F\x8C", false, false},
        {header, false, true},
        {header.substr(0, 15), false, false},
        {lmzHeader("LMZp", 0, 0, 0), false, true},
        {lmzHeader("LMZ?", 0, 0, 0), false, false},
        {lmzHeader("LMX!", 0, 0, 0), false, false},
    };
    for (const Case& c : cases) {
        const auto len = static_cast<ssize_t>(c.bytes.size());
        EXPECT_EQ(ZipUtils::isGZipBuffer(bytesOf(c.bytes), len), c.gzip);
        EXPECT_EQ(ZipUtils::isCCZBuffer(bytesOf(c.bytes), len), c.ccz);
    }
}

// Only a well-formed "LMZ!" whose body inflates to exactly its stated length is accepted.
TEST(ZipUtils, InflatesLmzFiles) {
    const std::string data = sampleData(50000, 3);
    const std::string body = zlibCompress(data);
    const auto size = static_cast<uint32_t>(data.size());
    struct Case {
        std::string file;
        int result;
    };
    // Versions 0 to 2 are accepted and 3 is not, and a type of 1 is refused. The stated length
    // must match exactly: for 50000 bytes both 49999 and 50001 fail. Cutting nine bytes removes
    // the four-byte checksum and the end of the compressed data. An empty body with length 0
    // succeeds with 0, so callers must test for a negative result to detect failure.
    const Case cases[] = {
        {lmzHeader("LMZ!", 0, 0, size) + body, static_cast<int>(size)},
        {lmzHeader("LMZ!", 0, 1, size) + body, static_cast<int>(size)},
        {lmzHeader("LMZ!", 0, 2, size) + body, static_cast<int>(size)},
        {lmzHeader("LMZ!", 0, 3, size) + body, -1},
        {lmzHeader("LMZ!", 1, 0, size) + body, -1},
        {lmzHeader("LMZ!", 0, 0, size - 1) + body, -1},
        {lmzHeader("LMZ!", 0, 0, size + 1) + body, -1},
        {lmzHeader("LMZ!", 0, 0, 0xFFFFFFFFu) + body, -1},
        {lmzHeader("LMZ!", 0, 0, size) + body.substr(0, body.size() - 9), -1},
        {lmzHeader("LMZp", 0, 0, size) + body, -1},
        {lmzHeader("LMZ!", 0, 0, size).substr(0, 15), -1},
        {lmzHeader("LMZ!", 0, 0, 0) + zlibCompress(""), 0},
        {lmzHeader("LMZ!", 0, 0, 10), -1},  // header alone
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        const std::string& file = cases[i].file;
        const int result = ZipUtils::inflateCCZBuffer(bytesOf(file), static_cast<ssize_t>(file.size()), &out);
        EXPECT_EQ(result, cases[i].result);
        if (result > 0) {
            ASSERT_NE(out, nullptr);
            EXPECT_TRUE(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(result)) == data);
        }
        if (result < 0) {
            EXPECT_EQ(out, nullptr);
        }
        // This runs after failures and empty results too, so the call must have replaced the start
        // value 1 with null or a heap block; freeing the start value would crash.
        std::free(out);
    }
}

// The size a stream is taken to have (a gzip trailer, a hint) may be wrong: what comes out is
// what the stream holds, or a data error when its trailer disagrees, as when inflating in steps.
TEST(ZipUtils, ASizeTakenOnTrustIsChecked) {
    const std::string data = sampleData(100000, 5);
    const std::string gz = gzipCompress(data);
    const std::string zlib = zlibCompress(data);
    // A gzip stream ends with its uncompressed size in four bytes, lowest byte first. This
    // overwrites them and leaves the data and its checksum alone: 99999, or 0x1869F, is stored as
    // 9F 86 01 00.
    auto withTrailerSize = [&](uint32_t size) {
        std::string lying = gz;
        for (int i = 0; i < 4; ++i) {
            lying[lying.size() - 4 + i] = static_cast<char>(size >> (8 * i));
        }
        return lying;
    };
    // Another seed gives different content, so any bytes taken from the second member would show
    // in the comparison. Both members hold 100000 bytes, so the size at the very end of the joined
    // stream also fits the first one.
    const std::string second = gzipCompress(sampleData(100000, 6));
    struct Case {
        std::string in;
        ssize_t hint;
        int status;
        std::string out;
    };
    // A hint that is exact, one too small or four times too large must not change the output,
    // since it only guides how much room is set aside. A wrong gzip trailer is different: it is
    // part of the stream, so it makes the whole result a data error.
    const Case cases[] = {
        {zlib, 100000, Z_OK, data},
        {zlib, 99999, Z_OK, data},
        {zlib, 400000, Z_OK, data},
        {withTrailerSize(99999), 1, Z_DATA_ERROR, ""},
        {withTrailerSize(100001), 1, Z_DATA_ERROR, ""},
        {withTrailerSize(0), 1, Z_DATA_ERROR, ""},
        {withTrailerSize(0xFFFFFFFFu), 1, Z_DATA_ERROR, ""},
        {gz + second, 1, Z_OK, data},  // the first member only
        {gzipCompress(""), 1, Z_OK, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Inflated r = inflateAll(cases[i].in, cases[i].hint);
        EXPECT_EQ(r.status, cases[i].status);
        EXPECT_TRUE(r.bytes == cases[i].out);
    }
}

// Exactly the stated length, or nothing; raw DEFLATE as a zip entry stores it.
TEST(ZipUtils, InflatesExactly) {
    const std::string data = sampleData(70000, 7);
    const std::string zlib = zlibCompress(data);
    // A zlib stream without a dictionary is a two-byte header, the raw DEFLATE data and a
    // four-byte checksum. Skipping two bytes and keeping size minus six leaves just the middle
    // part.
    const std::string raw = zlib.substr(2, zlib.size() - 6);
    // The extra byte gives the call that asks for one byte too many real memory to write to. It is
    // also why the comparisons name a length instead of comparing the whole string.
    std::string out(data.size() + 1, '\0');
    auto into = [&](const std::string& in, size_t length, bool isRaw) {
        return ZipUtils::inflateExactly(bytesOf(in), in.size(), reinterpret_cast<unsigned char*>(out.data()), length,
                                        isRaw);
    };
    EXPECT_TRUE(into(zlib, data.size(), false));
    EXPECT_TRUE(out.compare(0, data.size(), data) == 0);
    EXPECT_TRUE(into(raw, data.size(), true));
    EXPECT_TRUE(out.compare(0, data.size(), data) == 0);
    // A target one byte short and one a byte too long both fail, so true means that the stream
    // ended exactly at the given length.
    EXPECT_FALSE(into(zlib, data.size() - 1, false));
    EXPECT_FALSE(into(zlib, data.size() + 1, false));
    // Raw data lacks the zlib header, so reading it as zlib must fail; the caller has to know
    // which form it holds.
    EXPECT_FALSE(into(raw, data.size(), false));
    EXPECT_FALSE(into(zlib.substr(0, zlib.size() / 2), data.size(), false));
}
