// Typed JSON reads with defaults: absent, null and wrong-typed members, numbers beyond an int, array
// elements out of range, and a parse of deep nesting.

#include "engine/studio/JsonValueReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace lumostudio {
namespace {

// The two "k" values differ, 1 inside the list and 2 inside "obj", so a lookup that lands in the
// wrong container gives a wrong number. The list mixes a number, a string, a null and an object,
// so one array serves for right-typed and wrong-typed elements.
constexpr const char* kJsonReaderDocument = R"({
    "int": 7, "frac": 2.7, "neg": -2.7, "big": 1e20, "float": 1.5, "yes": true, "no": false, "one": 1,
    "text": "hi", "null": null, "list": [1.5, "a", null, {"k": 1}], "obj": {"k": 2}
})";

class JsonValueReaderTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can index
    // document["list"] without checking the parse again.
    void SetUp() override {
        ASSERT_TRUE(JsonValueReader::parse(document, kJsonReaderDocument, std::strlen(kJsonReaderDocument)));
    }

    JsonValueReader& reader = *JsonValueReader::getInstance();
    rapidjson::Document document;
    // A default-constructed rapidjson value is null, so this stands for a root that has no members
    // to look up.
    const rapidjson::Value nothing;
};

TEST_F(JsonValueReaderTest, ScalarsTakeTheDefaultUnlessTheMemberHasTheirType) {
    const rapidjson::Value& list = document["list"];
    struct IntCase {
        const rapidjson::Value& root;
        const char* name;
        int value;
    } ints[] = {{document, "int", 7},       {document, "frac", 2},  {document, "neg", -2},
                {document, "big", INT_MAX}, {document, "text", -5}, {document, "null", -5},
                {document, "absent", -5},   {nothing, "int", -5},   {list, "int", -5}};
    // The default of -5 differs from 0 and from the stored numbers, so falling back is visible.
    // Fractions are cut toward zero: 2.7 gives 2 and -2.7 gives -2, not -3. 1e20 is still a
    // number, so it becomes INT_MAX instead of the default.
    for (const IntCase& c : ints) {
        EXPECT_EQ(reader.getIntValue(c.root, c.name, -5), c.value) << c.name;
    }
    EXPECT_EQ(reader.getIntValue(document, "absent"), 0);

    EXPECT_FLOAT_EQ(reader.getFloatValue(document, "float"), 1.5f);
    EXPECT_FLOAT_EQ(reader.getFloatValue(document, "int"), 7.0f);
    EXPECT_FLOAT_EQ(reader.getFloatValue(document, "text", 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(reader.getFloatValue(document, "null", 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(reader.getFloatValue(nothing, "float", 4.0f), 4.0f);

    // Only the literal true is true; null and absent members give the default.
    struct BoolCase {
        const char* name;
        bool value;
    } bools[] = {{"yes", true}, {"no", false}, {"one", false}, {"text", false}, {"null", true}, {"absent", true}};
    // The default here is true, so false for "one" and "text" shows that a wrong-typed member is
    // read as false. getIntValue differs: there a wrong type gives the default.
    for (const BoolCase& c : bools) {
        EXPECT_EQ(reader.getBooleanValue(document, c.name, true), c.value) << c.name;
    }
    EXPECT_FALSE(reader.getBooleanValue(document, "absent"));

    EXPECT_STREQ(reader.getStringValue(document, "text"), "hi");
    EXPECT_EQ(reader.getStringValue(document, "int"), nullptr);
    EXPECT_EQ(reader.getStringValue(document, "null"), nullptr);
    EXPECT_STREQ(reader.getStringValue(document, "absent", "dflt"), "dflt");
    EXPECT_EQ(reader.getStringValue(nothing, "text"), nullptr);
}

TEST_F(JsonValueReaderTest, ArraysAndElements) {
    EXPECT_EQ(reader.getArrayCount(document, "list"), 4);
    // "obj" has one member but is no array, so the passed 9 comes back and not a member count.
    EXPECT_EQ(reader.getArrayCount(document, "obj", 9), 9);
    EXPECT_EQ(reader.getArrayCount(document, "absent"), 0);

    struct ElementCase {
        const char* array;
        int index;
        float number;
        const char* text;
    } elements[] = {{"list", 0, 1.5f, "-"},   {"list", 1, -1.0f, "a"},  {"list", 2, -1.0f, "-"},
                    {"list", 4, -1.0f, "-"},  {"list", -1, -1.0f, "-"}, {"obj", 0, -1.0f, "-"},
                    {"absent", 0, -1.0f, "-"}};
    // Each element is read both as a number and as text, and the reader that does not fit must
    // give its own default: list[1] gives -1 as a number and "a" as text. Index 4 is one past the
    // end.
    for (const ElementCase& c : elements) {
        SCOPED_TRACE(std::string(c.array) + "[" + std::to_string(c.index) + "]");
        EXPECT_FLOAT_EQ(reader.getFloatValueFromArray(document, c.array, c.index, -1.0f), c.number);
        EXPECT_STREQ(reader.getStringValueFromArray(document, c.array, c.index, "-"), c.text);
    }

    EXPECT_EQ(reader.getIntValue(reader.getSubDictionary(document, "obj"), "k"), 2);
    EXPECT_EQ(reader.getIntValue(reader.getSubDictionary(document, "list", 3), "k"), 1);
    EXPECT_EQ(reader.getIntValue(reader.getDictionaryFromArray(document, "list", 3), "k"), 1);
    // An element comes back whatever its type, here a string, although the method's name speaks of
    // a dictionary.
    EXPECT_STREQ(reader.getSubDictionary(document["list"], 1).GetString(), "a");
    // A failed lookup gives a null value, not an error, so calls can be nested: reading an int
    // from a null root gives the default.
    EXPECT_TRUE(reader.getSubDictionary(document, "absent").IsNull());
    EXPECT_TRUE(reader.getSubDictionary(document, "list", 4).IsNull());
    EXPECT_TRUE(reader.getSubDictionary(document["obj"], 0).IsNull());
}

TEST_F(JsonValueReaderTest, ObjectsExist) {
    const rapidjson::Value& list = document["list"];
    EXPECT_TRUE(reader.checkObjectExist(document));
    EXPECT_FALSE(reader.checkObjectExist(nothing));
    // A member that holds null still exists, while a null root, as in the check before, does not.
    EXPECT_TRUE(reader.checkObjectExist(document, "null"));
    EXPECT_FALSE(reader.checkObjectExist(document, "absent"));
    EXPECT_FALSE(reader.checkObjectExist(list, "k"));
    EXPECT_TRUE(reader.checkObjectExist(list, 3));
    EXPECT_FALSE(reader.checkObjectExist(list, 4));
    EXPECT_FALSE(reader.checkObjectExist(list, -1));
    EXPECT_FALSE(reader.checkObjectExist(document["obj"], 0));
}

TEST(JsonValueReaderParse, DeepNestingParsesAndBrokenTextDoesNot) {
    // Each bracket is one level, so a parser that recursed per level would need 100000 nested
    // calls here.
    const int depth = 100000;
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    rapidjson::Document document;
    EXPECT_TRUE(JsonValueReader::parse(document, deep.data(), deep.size()));
    // Element 0 of the outer array must be there, so the parse built a tree and did not merely
    // report success.
    EXPECT_TRUE(JsonValueReader::getInstance()->checkObjectExist(document, 0));

    // The inner array is closed by a brace, which makes the text invalid in the middle and not
    // just cut short.
    const std::string broken = "{\"a\": [1, 2}";
    EXPECT_FALSE(JsonValueReader::parse(document, broken.data(), broken.size()));
}

}  // namespace
}  // namespace lumostudio
