// Property lists written by Python's plistlib (XML and binary) read as values, and maps written
// back as XML that plistlib and xmllint accept.

#include "engine/platform/PropertyListValue.h"
#include "engine/platform/tests/ResourceFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace lumo2d::testing {
namespace {

using FileUtilsPlist = ResourceFolder;

// Writes every plist type as XML (every.xml.plist) and binary (every.bin.plist) into the folder.
const char* kWriteFixtures = R"(
import datetime, plistlib, sys
root = {
    "text": "h\u00e9llo", "yes": True, "no": False, "small": -5, "big": 3000000000,
    "real": 2.5, "date": datetime.datetime(2020, 1, 2, 3, 4, 5), "data": b"\x00\x01",
    "list": [1, "two", 3.0, datetime.datetime(2021, 1, 1), b"x", [True]],
    "map": {"inner": "v", "blob": b"y"},
}
folder = sys.argv[1]
with open(folder + "/every.xml.plist", "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_XML)
with open(folder + "/every.bin.plist", "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
with open(folder + "/list.plist", "wb") as f:
    plistlib.dump([1, "a"], f, fmt=plistlib.FMT_BINARY)
)";

// One set of checks runs on both formats, so the XML and the binary reader have to give the same
// types and values. The types are checked beside the contents because a boolean or a double could
// otherwise pass through a conversion.
TEST_F(FileUtilsPlist, ReadsEveryTypeFromXMLAndBinaryLists) {
    run({"python3", "-c", kWriteFixtures, resources().string()});
    for (const std::string name : {"every.xml.plist", "every.bin.plist"}) {
        SCOPED_TRACE(name);
        ValueMap map = files->getValueMapFromFile(name);
        // The root holds ten entries and two are dropped, which leaves eight. The size has to be
        // checked before the lookups below, since operator[] on a map adds a missing key and would
        // hide a lost entry.
        EXPECT_EQ(map.size(), 8u) << "date and data are dropped";
        EXPECT_EQ(map.count("date") + map.count("data"), 0u);
        EXPECT_EQ(map["text"].getType(), Value::Type::STRING);
        EXPECT_EQ(map["text"].asString(), "h\xc3\xa9llo");
        EXPECT_EQ(map["yes"].getType(), Value::Type::BOOLEAN);
        EXPECT_TRUE(map["yes"].asBool());
        EXPECT_FALSE(map["no"].asBool());
        EXPECT_EQ(map["small"].getType(), Value::Type::INTEGER);
        EXPECT_EQ(map["small"].asInt(), -5);
        // asInt() is 32 bits wide, so a larger integer wraps: 3000000000 - 4294967296 =
        // -1294967296.
        EXPECT_EQ(map["big"].asInt(), -1294967296);
        EXPECT_EQ(map["real"].getType(), Value::Type::DOUBLE);
        EXPECT_EQ(map["real"].asDouble(), 2.5);
        const ValueVector& list = map["list"].asValueVector();
        // The date and the blob drop out of the middle of the six elements and the rest close up,
        // so the nested list moves from index 5 to index 3. The assertion guards the indexing that
        // follows.
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[1].asString(), "two");
        EXPECT_EQ(list[2].getType(), Value::Type::DOUBLE);
        EXPECT_EQ(list[3].asValueVector().at(0).getType(), Value::Type::BOOLEAN);
        // Dropping also works below the root: "blob" is gone and only "inner" remains.
        const ValueMap& inner = map["map"].asValueMap();
        EXPECT_EQ(inner.size(), 1u);
        EXPECT_EQ(inner.at("inner").asString(), "v");
    }
    ValueVector list = files->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].asInt(), 1);
    // A root of the other kind is not converted: a list asked for as a map gives an empty map, and
    // the next line shows the reverse.
    EXPECT_TRUE(files->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(files->getValueVectorFromFile("every.xml.plist").empty());
    // The text stops after a key with no value and no closing tags. Nothing of it is kept, and the
    // result looks the same to the caller as a missing file.
    write("broken.plist", "<plist><dict><key>a</key>");
    EXPECT_TRUE(files->getValueMapFromFile("broken.plist").empty());
    EXPECT_TRUE(files->getValueMapFromFile("missing.plist").empty());
}

// Arrays nested past the bound are refused whole with a log line, before the reader runs out of stack.
TEST_F(FileUtilsPlist, ListsNestedTooDeeplyAreRefused) {
    // Wraps one string in the given number of arrays under the key "a" of a root dictionary. The
    // dictionary counts as a level too, so the list is depth + 1 levels deep.
    const auto nested = [](int depth) {
        std::string text = "<plist version=\"1.0\"><dict><key>a</key>";
        for (int i = 0; i < depth; ++i) {
            text += "<array>";
        }
        text += "<string>x</string>";
        for (int i = 0; i < depth; ++i) {
            text += "</array>";
        }
        return text + "</dict></plist>";
    };
    // With the bound of 512 that the message below names, this is 511 arrays plus the dictionary,
    // exactly 512 levels and the deepest list still accepted.
    write("deepest.plist", nested(PropertyListValue::kMaxDepth - 1));  // under the root dictionary
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(files->getValueMapFromFile("deepest.plist").size(), 1u);
    // An accepted list logs nothing, so silence here and the message below mark the two sides of
    // the bound.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // The first depth is one level over the bound, which pins the exact edge. The second is far
    // beyond it and has to end in the same message, not in a crash.
    for (int depth : {PropertyListValue::kMaxDepth, 100000}) {
        SCOPED_TRACE(depth);
        write("deep.plist", nested(depth));
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(files->getValueMapFromFile("deep.plist").empty());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "lumo2d: PropertyListValue::read: the list nests deeper than 512 levels\n");
    }
}

// Reads a fixture from the plist folder under LUMORA_TEST_DATA, which must be set, and hands its
// bytes straight to the reader without going through the file utilities.
Value readFixturePlist(const std::string& name) {
    std::ifstream in(std::string(std::getenv("LUMORA_TEST_DATA")) + "/plist/" + name, std::ios::binary);
    // The extra parentheses round the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as no bytes, so this reports a missing fixture by name.
    // It is EXPECT and not ASSERT because ASSERT can only be used in functions that return void.
    EXPECT_FALSE(bytes.empty()) << name;
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    return PropertyListValue::read(data);
}

// Found by fuzzing, both once aborted the program inside the library: a string holding a zero
// byte (a bare "<key>" at the root) is read whole; a binary sprite sheet whose keys hold one is
// refused, with a log line.
TEST_F(FileUtilsPlist, ZeroBytesInStringsAndKeys) {
    const Value text = readFixturePlist("string-with-zero-byte.plist");
    ASSERT_EQ(text.getType(), Value::Type::STRING);
    // The string is built by count because a plain "\0" literal would end at its first byte and
    // compare as empty.
    EXPECT_EQ(text.asString(), std::string(1, '\0'));

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(readFixturePlist("key-with-zero-byte.plist").getType(), Value::Type::NONE);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "lumo2d: PropertyListValue::read: a key holds a zero byte; the list is refused\n");
    // The sheet it was made from still reads.
    EXPECT_EQ(readFixturePlist("../sprites/sheet-3-binary.plist").getType(), Value::Type::MAP);
}

TEST_F(FileUtilsPlist, WrittenMapsReadBackInPlistlib) {
    // One entry for each kind of value the writer meets, including markup characters that need
    // escaping and empty values both in the map and inside a list.
    ValueMap map{{"int", Value(-7)},
                 {"float", Value(0.5f)},
                 {"double", Value(1.25)},
                 {"bool", Value(true)},
                 {"text", Value("a<b&c")},
                 {"none", Value()},
                 {"list", Value(ValueVector{Value(1), Value("x"), Value()})},
                 {"map", Value(ValueMap{{"k", Value(false)}})}};
    // scratch() only names the folder, so it has to be created before the write.
    std::filesystem::create_directories(scratch());
    std::string path = (scratch() / "out.plist").string();
    ASSERT_TRUE(files->writeToFile(map, path));

    // xmllint judges the file as XML with a parser other than the engine's own; run() fails the
    // test if it exits with an error.
    run({"xmllint", "--noout", path});
    auto dumped = run({"python3", "-c",
                       "import json, plistlib, sys\n"
                       "print(json.dumps(plistlib.load(open(sys.argv[1], 'rb')), sort_keys=True))",
                       path});
    // Empty values are left out altogether: "none" is missing and the list shrinks from three
    // elements to two. Sorted keys make the text independent of the map's order, and 0.5 and 1.25
    // are exact in binary, so no stray digits appear.
    EXPECT_EQ(dumped.out, R"({"bool": true, "double": 1.25, "float": 0.5, "int": -7, "list": [1, "x"], )"
                          R"("map": {"k": false}, "text": "a<b&c"})"
                          "\n");
    ValueMap back = files->getValueMapFromFile(path);
    EXPECT_EQ(back["int"].asInt(), -7);
    EXPECT_EQ(back["text"].asString(), "a<b&c");

    // Writing into a folder that does not exist has to report failure and leave nothing behind.
    ASSERT_FALSE(files->writeToFile(map, (scratch() / "no-such-folder" / "out.plist").string()));
    // The one good file is removed first, so whatever is still in the folder would be a leftover
    // of the two writes.
    std::filesystem::remove(path);
    EXPECT_TRUE(std::filesystem::is_empty(scratch())) << "no temporary file is left";
}

}  // namespace
}  // namespace lumo2d::testing
