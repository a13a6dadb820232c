/*
 * Checks the strict JSON parser, the compact writer, and the wrapping of raw bytes as an object
 * with a single "$data" member in Base64. Parsing takes a flag that limits the top level to
 * objects and arrays. Failure shows as an empty result, which stays distinct from a parsed null.
 */
#include "platform/foundation/DataValue.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

TEST(Value, ParseHonoursTheTopLevelFlag) {
    struct Case {
        const char* text;
        bool any;        // parses without the flag
        bool container;  // parses with the flag
    };
    // The grammar is strict: text after the value, single quotes, a trailing comma and comments
    // are refused with or without the flag.
    const Case cases[] = {
        {R"({"a":1})", true, true},    {"[1,2]", true, true},     {"\"text\"", true, false},
        {"12", true, false},           {"null", true, false},     {"", false, false},
        {"{\"a\":1} x", false, false}, {"{'a':1}", false, false}, {"{\"a\":1,}", false, false},
        {"// c\n{}", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::parseJson(std::string(c.text)).has_value(), c.any) << c.text;
        EXPECT_EQ(plat::parseJson(std::string(c.text), true).has_value(), c.container) << c.text;
    }
    // The brackets balance, so it is the nesting depth that makes this fail.
    std::string deep(100000, '[');
    EXPECT_FALSE(plat::parseJson(deep + std::string(100000, ']')));
}

// Absent, null, false and 0 stay four different things through a write and a parse.
TEST(Value, KeepsAbsentNullFalseAndZeroApart) {
    auto value = plat::parseJson(std::string(R"({"n":null,"f":false,"z":0,"d":0.5,"s":"caf\u00e9/x"})"), true);
    ASSERT_TRUE(value);
    // An absent member gives a null pointer, while a member that is JSON null gives a pointer to a
    // null value.
    EXPECT_EQ(plat::findMember(*value, "absent"), nullptr);
    ASSERT_NE(plat::findMember(*value, "n"), nullptr);
    EXPECT_TRUE(plat::findMember(*value, "n")->isNull());
    EXPECT_TRUE((*value)["f"].isBool());
    EXPECT_TRUE((*value)["z"].isInt());
    EXPECT_FALSE((*value)["z"].isBool());

    std::string compact = plat::writeJson(*value);
    // Members come out in key order, not in the order read, and é is written as UTF-8 bytes
    // instead of an escape.
    EXPECT_EQ(compact, "{\"d\":0.5,\"f\":false,\"n\":null,\"s\":\"caf\xc3\xa9/x\",\"z\":0}");
    EXPECT_EQ(plat::parseJson(compact), *value);
}

// Bytes inside a value travel as standard Base64; anything else reads as no bytes.
TEST(Value, DataValuesRoundTripAndRejectGarbage) {
    struct Case {
        const char* text;
        const char* base64;
    };
    // Lengths 0 to 4 run through the padding cases: one byte left over needs "==", two need "=",
    // and three need none.
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& c : cases) {
        plat::Data bytes(c.text, c.text + std::strlen(c.text));
        plat::Value value = plat::dataValue(bytes);
        EXPECT_EQ(value["$data"], plat::Value(c.base64));
        EXPECT_EQ(plat::dataFromValue(value), bytes);
    }
    plat::Data binary{0, 255, 128};
    EXPECT_EQ(plat::dataFromValue(plat::dataValue(binary)), binary);
    // Too little padding, a lone symbol (6 bits, less than a byte), a foreign character, data
    // after padding, and padding in front.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!", "Zg==Zg==", "=Zg="}) {
        plat::Value value(Json::objectValue);
        value["$data"] = bad;
        EXPECT_FALSE(plat::dataFromValue(value)) << bad;
    }
    // A second member makes it an ordinary dictionary, not bytes. The bare text below is refused
    // too, although "AP+A" is the Base64 of these same three bytes.
    plat::Value extra = plat::dataValue(binary);
    extra["other"] = 1;
    EXPECT_FALSE(plat::dataFromValue(extra));
    EXPECT_FALSE(plat::dataFromValue(plat::Value("AP+A")));
}
