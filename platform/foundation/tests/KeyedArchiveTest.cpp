/*
 * Round-trips a record through the keyed archiver and unarchiver, then feeds the unarchiver
 * hand-written JSON with values of the wrong kind and with broken structure. The record writes its
 * fields under string keys and its factory reads the same keys back. The "$class" text of an
 * archive picks that factory, so the fixture registers it before a test decodes anything. An
 * unreadable field falls back alone, while an unusable root gives a null pointer.
 */
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

// A receiver-like record with an optional nested half, the shape the receiver archives take.
class Record : public plat::Archivable {
public:
    std::optional<std::string> ipAddress;
    std::optional<std::map<std::string, std::string>> parameters;
    std::optional<plat::Data> passcode;
    int64_t port = 0;
    double volume = 0;
    bool enabled = false;
    std::shared_ptr<Record> half;

    std::string archiveClassName() const override { return "TestRecord"; }
    void encodeWithCoder(plat::KeyedArchiver& coder) const override {
        coder.encodeString(ipAddress, "ipaddress");
        coder.encodeStringDictionary(parameters, "parameters");
        coder.encodeData(passcode, "passcode");
        coder.encodeInteger(port, "port");
        coder.encodeDouble(volume, "volume");
        coder.encodeBool(enabled, "enabled");
        coder.encodeObject(half, "half");
    }
    // The keys here must match those in encodeWithCoder letter for letter, since a key that is not
    // found reads as nothing instead of raising an error.
    static std::shared_ptr<plat::Archivable> make(plat::KeyedUnarchiver& coder) {
        auto r = std::make_shared<Record>();
        r->ipAddress = coder.decodeString("ipaddress");
        r->parameters = coder.decodeStringDictionary("parameters");
        r->passcode = coder.decodeData("passcode");
        // The fallback -1 differs from the field's initial 0, so a failed decode can be told from
        // a stored zero; volume does the same.
        r->port = coder.decodeInteger("port").value_or(-1);
        r->volume = coder.decodeDouble("volume").value_or(-1);
        r->enabled = coder.decodeBool("enabled").value_or(false);
        r->half = coder.decodeObject<Record>("half");
        return r;
    }
};

plat::Data bytes(const std::string& text) {
    return plat::Data(text.begin(), text.end());
}

class KeyedArchive : public ::testing::Test {
protected:
    // The name must equal archiveClassName(), because decoding finds the factory by the name
    // stored in the archive.
    void SetUp() override { plat::KeyedUnarchiver::registerClass("TestRecord", &Record::make); }
};

}  // namespace

TEST_F(KeyedArchive, NestedObjectRoundTrips) {
    Record root;
    root.ipAddress = "192.0.2.7";
    root.parameters = std::map<std::string, std::string>{{"family", "lumora"}, {"deviceid", "a=b&c"}};
    // 0 and 255 would not survive being treated as C text or as UTF-8, so they show that the bytes
    // are carried in an encoded form.
    root.passcode = plat::Data{0, 1, 255};
    root.port = 63630;
    root.volume = 0.25;
    root.enabled = true;
    root.half = std::make_shared<Record>();
    root.half->ipAddress = "192.0.2.8";

    auto back =
        plat::KeyedUnarchiver::unarchiveObjectWithData<Record>(plat::KeyedArchiver::archivedDataWithRootObject(root));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ipAddress, root.ipAddress);
    EXPECT_EQ(back->parameters, root.parameters);
    EXPECT_EQ(back->passcode, root.passcode);
    EXPECT_EQ(back->port, 63630);
    EXPECT_EQ(back->volume, 0.25);
    EXPECT_TRUE(back->enabled);
    ASSERT_TRUE(back->half);
    EXPECT_EQ(back->half->ipAddress, "192.0.2.8");
    // Fields the nested record never had stay nothing.
    EXPECT_EQ(back->half->parameters, std::nullopt);
    EXPECT_EQ(back->half->passcode, std::nullopt);
    EXPECT_EQ(back->half->half, nullptr);
}

// Missing keys and values of the wrong kind read as nothing; the other fields still read.
TEST_F(KeyedArchive, MissingOrMistypedKeysReadAsNothing) {
    // Six fields fail in different ways: a number for text, a dictionary holding a non-text value,
    // digits in quotes, an absent volume, an unregistered class and bad Base64. One bad entry
    // costs the whole dictionary, and "2425" is not converted to a number.
    auto back = plat::KeyedUnarchiver::unarchiveObjectWithData<Record>(
        bytes(R"({"$class":"TestRecord","ipaddress":7,"parameters":{"$dict":{"a":1}},"port":"2425",)"
              R"("enabled":true,"half":{"$class":"Unknown"},"passcode":{"$data":"!!"}})"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ipAddress, std::nullopt);
    EXPECT_EQ(back->parameters, std::nullopt);
    EXPECT_EQ(back->passcode, std::nullopt);
    EXPECT_EQ(back->port, -1);
    EXPECT_EQ(back->volume, -1);
    EXPECT_TRUE(back->enabled);
    EXPECT_EQ(back->half, nullptr);
}

TEST_F(KeyedArchive, BytesThatAreNoArchiveGiveNothing) {
    // In order: no text, an array, a bare string, an object without "$class", an unregistered
    // class and JSON cut short.
    for (const char* text :
         {"", "[]", "\"TestRecord\"", R"({"ipaddress":"x"})", R"({"$class":"Nope"})", "{\"$class\":"}) {
        EXPECT_EQ(plat::KeyedUnarchiver::unarchiveObjectWithData(bytes(text)), nullptr) << text;
    }
    // Each of the 2000 levels opens one brace and the tail closes 2000, so this is well-formed
    // JSON of a registered class. Depth alone makes it unacceptable, and the whole archive is
    // refused, not just its deepest part.
    std::string deep;
    for (int i = 0; i < 2000; ++i) {
        deep += R"({"$class":"TestRecord","half":)";
    }
    deep += "null" + std::string(2000, '}');
    EXPECT_EQ(plat::KeyedUnarchiver::unarchiveObjectWithData(bytes(deep)), nullptr);
}
