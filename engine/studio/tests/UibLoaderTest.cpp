// The binary UI container over the writer's twins of tests/data/studio/uib: every fixture walks back
// to its JSON, stored and compressed; the value rules of booleans, "null" texts and object names;
// and damaged files, each refused before anything is read.

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/fuzz/UibFuzzWalk.h"
#include "engine/studio/tests/UibTestFile.h"
#include "tests/support/BuildData.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

using testing::BoundUib;
using testing::uibTwin;
using UibJsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Recurses into children with no depth limit of its own, so the 300 nested arrays of "deep" are
// written in full. A node writes its value but not its name: the enclosing object writes the key,
// which leaves the root and array elements unnamed, as JSON needs.
void writeUibNode(const UibLoader* loader, const UibNode& node, UibJsonWriter& out) {
    const UibNode* children = node.getChildArray(loader);
    switch (node.getType(loader)) {
        case UibNode::kNull:
            out.Null();
            break;
        case UibNode::kFalse:
        case UibNode::kTrue:
            out.Bool(node.getType(loader) == UibNode::kTrue);
            break;
        case UibNode::kString:
            out.String(node.getValue(loader));
            break;
        // Numbers are stored as text. Parsing that text and passing it on through the same writer
        // gives it the spelling the JSON side gets: "1.50" comes out as 1.5 on both sides, so the
        // comparison is by value.
        case UibNode::kNumber: {
            rapidjson::Document number;
            number.Parse(node.getValue(loader));
            EXPECT_TRUE(number.IsNumber()) << node.getValue(loader);
            number.Accept(out);
            break;
        }
        case UibNode::kObject:
            out.StartObject();
            for (int i = 0; i < node.getChildNum(); ++i) {
                out.Key(children[i].getName(loader));
                writeUibNode(loader, children[i], out);
            }
            out.EndObject();
            break;
        // An object element does answer a name (its holder's or its own text), but JSON arrays
        // have no place for one, so it is not asked for here.
        case UibNode::kArray:
            out.StartArray();
            for (int i = 0; i < node.getChildNum(); ++i) {
                writeUibNode(loader, children[i], out);
            }
            out.EndArray();
            break;
        default:
            ADD_FAILURE() << "type " << node.getType(loader);
    }
}

// Needs a bound file: the root is dereferenced, and it is null after a refused load. Callers
// assert bound() first.
std::string uibAsJson(const BoundUib& file) {
    rapidjson::StringBuffer text;
    UibJsonWriter out(text);
    writeUibNode(file.get(), *file.root(), out);
    return text.GetString();
}

// Parses the source and writes it again instead of returning it raw, so that indentation and
// number spelling drop out. Member order is kept, so the binary form must keep it too for the
// texts to match.
std::string jsonFixtureText(const std::string& name) {
    const std::string source =
        support::readFileBytes(std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio/uib/" + name + ".json");
    rapidjson::Document document;
    EXPECT_TRUE(JsonValueReader::parse(document, source.data(), source.size())) << name;
    rapidjson::StringBuffer text;
    UibJsonWriter out(text);
    document.Accept(out);
    return text.GetString();
}

// The offset counts from the start of the file, header included. There is no bounds check: four
// bytes must follow it.
uint32_t uibField(const std::string& bytes, size_t offset) {
    return UibLoader::readU32(reinterpret_cast<const unsigned char*>(bytes.data()) + offset);
}

// Writes the low byte first, so 300 (0x12C) becomes 2C 01 00 00. The bytes are replaced in place
// and the length stays the same, which keeps node offsets taken from the undamaged file usable.
void setUibField(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = char(value >> (8 * i));
    }
}

// Where a text starts in the pool of a stored file.
uint32_t uibPoolOffset(const std::string& bytes, const std::string& text) {
    // Header field 84 counts from the start of the body, so the header size is added to get a
    // position in the file.
    const size_t pool = UibLoader::kHeaderSize + uibField(bytes, 84);
    // The NUL on both sides makes this match a whole text: "1" is not found inside "12" or "21".
    const size_t at = bytes.find(std::string(1, '\0') + text + '\0', pool);
    EXPECT_NE(at, std::string::npos) << text;
    // The match begins at the NUL before the text, so one is added, and the result counts from the
    // pool's start as node fields do. With the pool at 200 and that NUL at 209, the answer is 10.
    return uint32_t(at + 1 - pool);
}

// Each name needs its JSON source and both binary twins, since the tests that loop over this list
// read all of them.
const char* const kUibRoundTrips[] = {"widget-tree", "scalars", "array-root", "deep"};

TEST(UibLoader, EveryFixtureWalksBackToItsJson) {
    for (const char* name : kUibRoundTrips) {
        for (bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(name) + (compressed ? " compressed" : " stored"));
            BoundUib file(uibTwin(name, compressed));
            // A fatal check, because uibAsJson would dereference a null root.
            ASSERT_TRUE(file.bound());
            EXPECT_EQ(uibAsJson(file), jsonFixtureText(name));
        }
    }
}

// The body is inflated by a separate program, so the loader's own inflating is not used to judge
// the file. The header is left out of the stream and stays readable in both forms.
TEST(UibLoader, CompressedBodyInflatesToTheStoredBody) {
    for (const char* name : kUibRoundTrips) {
        SCOPED_TRACE(name);
        const std::string stored = uibTwin(name);
        const std::string compressed = uibTwin(name, true);
        // The compressed body runs to the end of the file, so field 68 must equal everything after
        // the header.
        ASSERT_EQ(uibField(compressed, 68), compressed.size() - UibLoader::kHeaderSize);
        auto inflated = support::runProcess({"zlib-flate", "-uncompress"}, compressed.substr(UibLoader::kHeaderSize));
        ASSERT_EQ(inflated.exitCode, 0) << inflated.err;
        EXPECT_EQ(inflated.out, stored.substr(UibLoader::kHeaderSize));
        EXPECT_EQ(uibField(compressed, 64), inflated.out.size());
    }
}

// A stored body is read in the caller's buffer, a compressed one in the loader's own; the
// sanitizers check that the loader frees only the latter, once.
TEST(UibLoader, OnlyAnInflatedBodyBelongsToTheLoader) {
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        // Held by pointer so that the loader can be destroyed inside the loop, while the trace
        // still names the form being tried.
        auto file = std::make_unique<BoundUib>(uibTwin("flags", compressed));
        ASSERT_TRUE(file->bound());
        const auto* root = reinterpret_cast<const unsigned char*>(file->root());
        const bool inCallersBuffer = root >= file->buffer() && root < file->buffer() + file->size();
        EXPECT_EQ(inCallersBuffer, !compressed);
        // The freeing under test happens here. No expectation follows: a wrong or repeated free
        // shows up as a sanitizer report.
        file.reset();
    }
}

// The second call answers true although its buffer is not taken up. The unchanged root pointer and
// the first member's name, "on" from "flags", show which file is still bound.
TEST(UibLoader, ASecondBufferKeepsTheFirstBinding) {
    BoundUib file(uibTwin("flags"));
    ASSERT_TRUE(file.bound());
    const UibNode* root = file.root();
    const std::string other = uibTwin("widget-tree");
    EXPECT_TRUE(file.loader().loadBuffer(reinterpret_cast<const unsigned char*>(other.data()), other.size()));
    EXPECT_EQ(file.root(), root);
    EXPECT_STREQ(root->getChildArray(file.get())[0].getName(file.get()), "on");
}

// A boolean's text decides its type, whether its description or its count byte says boolean.
TEST(UibLoader, BooleansReadTheirText) {
    const std::string pristine = uibTwin("flags");
    BoundUib original(pristine);
    ASSERT_TRUE(original.bound());
    // Offsets of texts already in the pool, so a case can point a boolean at another text without
    // changing the file's length. "tag" stands for a text that is neither "0" nor "1", and reads
    // as true.
    const uint32_t zero = uibPoolOffset(pristine, "0");
    const uint32_t one = uibPoolOffset(pristine, "1");
    const uint32_t other = uibPoolOffset(pristine, "tag");
    struct Case {
        std::vector<std::string> path;
        uint32_t text;
        int type;
    } cases[] = {
        {{"on"}, zero, UibNode::kFalse},          {{"on"}, one, UibNode::kTrue},
        {{"off"}, one, UibNode::kTrue},           {{"off"}, other, UibNode::kTrue},
        {{"items", "#1"}, zero, UibNode::kFalse}, {{"items", "#2"}, one, UibNode::kTrue},
        {{"items", "#2"}, other, UibNode::kTrue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.back() + " " + std::to_string(c.text));
        std::string bytes = pristine;
        // Offset 8 of a node holds its value text. The offset comes from the unpatched file but
        // fits the copy, as both have the same layout. The patch must come before BoundUib, which
        // copies the bytes it is given.
        setUibField(bytes, original.offsetOf(original.at(c.path)) + 8, c.text);
        BoundUib file(bytes);
        ASSERT_TRUE(file.bound());
        EXPECT_EQ(file.at(c.path)->getType(file.get()), c.type);
    }
}

TEST(UibLoader, NullTextOfAStringReadsEmptyAndLeavesTheBufferAlone) {
    BoundUib file(uibTwin("flags"));
    ASSERT_TRUE(file.bound());
    // Taken before any value is read, so that a read which wrote into the caller's buffer would
    // show in the final comparison.
    const std::vector<unsigned char> before(file.buffer(), file.buffer() + file.size());
    for (const std::vector<std::string>& path : {std::vector<std::string>{"label"}, {"items", "#0"}}) {
        const UibNode* node = file.at(path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getType(file.get()), UibNode::kString);
        // Read twice on purpose: the second answer would differ if the first had altered the
        // stored text or some state behind it.
        EXPECT_STREQ(node->getValue(file.get()), "");
        EXPECT_STREQ(node->getValue(file.get()), "");
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), file.buffer()));
}

TEST(UibLoader, AnObjectElementIsNamedByItsTextElseByItsDescription) {
    const std::string pristine = uibTwin("flags");
    BoundUib original(pristine);
    ASSERT_TRUE(original.bound());
    const UibNode* element = original.at({"items", "#3"});
    ASSERT_EQ(element->getType(original.get()), UibNode::kObject);
    EXPECT_STREQ(element->getName(original.get()), "items");  // the writer names a shape by its holder

    std::string bytes = pristine;
    // For an object, the value field at offset 8 can hold a name. Pointing it at "tag" must win
    // over "items", the name from the description.
    setUibField(bytes, original.offsetOf(element) + 8, uibPoolOffset(pristine, "tag"));
    BoundUib named(bytes);
    ASSERT_TRUE(named.bound());
    EXPECT_STREQ(named.at({"items", "#3"})->getName(named.get()), "tag");
}

// An element without a description keeps its type in the count byte: it has no children.
TEST(UibLoader, AnUndescribedElementHasNoChildren) {
    BoundUib file(uibTwin("flags"));
    ASSERT_TRUE(file.bound());
    const UibNode* element = file.at({"items", "#1"});
    // Taking the count byte at face value would turn the type number into a number of children.
    // The last check is the contrast: element 3 has a description, so its byte is a real count.
    EXPECT_EQ(element->getChildNum(), 0);
    EXPECT_EQ(element->getChildArray(file.get()), nullptr);
    EXPECT_EQ(file.at({"items", "#3"})->getChildNum(), 1);
}

// Each nested array adds one node to the walk, so the node count equals the depth reached. The
// file itself still binds; it is the walk that stops early.
TEST(UibLoader, WalksStopAtTheDepthLimit) {
    const std::string deep = uibTwin("deep");  // 300 nested arrays
    EXPECT_EQ(fuzz::walkUibFile(reinterpret_cast<const unsigned char*>(deep.data()), deep.size()),
              size_t(UibLoader::kMaxDepth));
}

// Each damaged file is refused: loadBuffer answers false and binds nothing. Header fields: 64 inflated
// length, 68 compressed length, 76 attribute area, 80 node area, 84 pool. Node fields: 0 object index,
// 2 attribute index, 4 count, 8 value text, 12 first child (or an undescribed element's name).
TEST(UibLoader, DamagedFilesAreRefused) {
    const std::string stored = uibTwin("widget-tree");
    const std::string compressed = uibTwin("widget-tree", true);
    BoundUib pristine(stored);
    ASSERT_TRUE(pristine.bound());
    const size_t body = UibLoader::kHeaderSize;
    // Header areas are relative to the body, so the body's start is added. The offsets from
    // offsetOf below already count from the start of the file.
    const size_t nodes = body + uibField(stored, 80);
    const size_t textures = pristine.offsetOf(pristine.at({"textures"}));
    const size_t tree = pristine.offsetOf(pristine.at({"widgetTree"}));
    const size_t firstMember = pristine.offsetOf(pristine.at({"version"}));
    const size_t element = pristine.offsetOf(pristine.at({"textures", "#0"}));
    const uint32_t bodyLength = uint32_t(stored.size() - body);
    // Also the first offset outside the pool: with a body of 1000 bytes and the pool at 700 it is
    // 300, and valid text offsets run from 0 to 299.
    const uint32_t poolLength = uint32_t(stored.size() - body - uibField(stored, 84));

    using Patch = std::function<void(std::string&)>;
    // The returned patch runs after this call has ended, so it captures the offset and value by
    // copy.
    const auto field = [](size_t offset, uint32_t value) -> Patch {
        return [=](std::string& b) { setUibField(b, offset, value); };
    };
    // Object and attribute indexes are 16 bits wide, low byte first; a four-byte write would spill
    // into the field after them.
    const auto index = [](size_t offset, uint16_t value) -> Patch {
        return [=](std::string& b) {
            b[offset] = char(value);
            b[offset + 1] = char(value >> 8);
        };
    };
    // Many values sit one step past a limit, such as bodyLength + 1. Others, such as 0xFFFFFFF0,
    // are large enough that adding 16 in 32 bits wraps to 0, so a check on the plain sum would
    // pass. The shared child run and the node among its own descendants break the tree's shape
    // instead.
    struct Case {
        const char* what;
        bool compressed;
        Patch patch;
    } cases[] = {
        {"empty", false, [](std::string& b) { b.clear(); }},
        {"87 bytes", false, [](std::string& b) { b.resize(87); }},
        {"88 bytes", false, [](std::string& b) { b.resize(88); }},
        {"cut by one byte", false, [](std::string& b) { b.pop_back(); }},
        {"attribute area past the end", false, field(76, bodyLength + 1)},
        {"node area past the end", false, field(80, 0xFFFFFFF0)},
        {"node area without a whole record", false, field(80, bodyLength - poolLength - 8)},
        {"pool past the end", false, field(84, bodyLength + 1)},
        {"pool without its last NUL", false, [](std::string& b) { b.back() = 'x'; }},
        {"value past the pool", false, field(nodes + 8, poolLength)},
        {"object index past the table", false, index(nodes, 0x7FFF)},
        {"attribute index past its run", false, index(firstMember + 2, 0x7FFF)},
        {"description name past the pool", false, field(body + 4, 0xFFFFFFFF)},
        {"attribute run past its area", false, field(body + 8, 0xFFFFFFF0)},
        {"attribute name past the pool", false, field(body + uibField(stored, 76) + 4, poolLength)},
        {"element name past the pool", false, field(element + 12, poolLength + 1)},
        {"child run past the node area", false, [=](std::string& b) { b[nodes + 4] = char(0xFF); }},
        {"first child past the node area", false, field(textures + 12, 0xFFFFFFF0)},
        {"a node among its own descendants", false, field(tree + 12, 0)},
        {"two nodes share a child run", false, field(textures + 12, uibField(stored, tree + 12))},
        {"inflated length 0xFFFFFFFF", true, field(64, 0xFFFFFFFF)},
        {"inflated length one short", true, field(64, bodyLength - 1)},
        {"inflated length one long", true, field(64, bodyLength + 1)},
        {"compressed length past the end", true, field(68, uint32_t(compressed.size() - body + 1))},
        {"damaged zlib stream", true, [](std::string& b) { b[b.size() / 2] ^= 0x55; }},
        {"cut zlib stream", true,
         [&](std::string& b) {
             // A zlib stream ends with a four-byte checksum, so this cut removes the checksum and
             // leaves the compressed data whole.
             b.resize(b.size() - 4);
             // The length field is brought into line with the shorter file; otherwise the length
             // check could refuse it before the stream is looked at.
             setUibField(b, 68, uint32_t(b.size() - body));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so one case's damage does not carry into the next.
        std::string bytes = c.compressed ? compressed : stored;
        c.patch(bytes);
        BoundUib file(bytes);
        EXPECT_FALSE(file.bound());
        EXPECT_EQ(file.root(), nullptr);
    }
}

}  // namespace
}  // namespace lumostudio
