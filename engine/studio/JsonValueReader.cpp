/*
 * Reads typed values out of parsed JSON and falls back to the caller's default when a value is
 * absent or unsuitable. The lookups by name and index go through jsonMember and jsonElement, which
 * answer a miss with one shared null value. A getter therefore needs only a type test, and lookups
 * can be nested: a missing array yields null, and an index into that null yields null again.
 * Strings and sub-values found this way point into the document, so they are usable only while it
 * lives unchanged.
 */
#include "engine/studio/JsonValueReader.h"

#include "engine/studio/ReaderHelpers.h"

namespace lumostudio {

namespace {

// Static because the lookups return references: a miss needs an object that outlives the call. A
// default-constructed RapidJSON value is null.
const rapidjson::Value& nullJsonValue() {
    static const rapidjson::Value value;
    return value;
}

// RapidJSON's FindMember requires an object, so the type is tested before the search.
const rapidjson::Value& jsonMember(const rapidjson::Value& root, const char* name) {
    if (name == nullptr || !root.IsObject()) {
        return nullJsonValue();
    }
    auto member = root.FindMember(name);
    return member == root.MemberEnd() ? nullJsonValue() : member->value;
}

const rapidjson::Value& jsonElement(const rapidjson::Value& array, int index) {
    if (!array.IsArray() || index < 0 || rapidjson::SizeType(index) >= array.Size()) {
        return nullJsonValue();
    }
    return array[rapidjson::SizeType(index)];
}

}  // namespace

JsonValueReader* JsonValueReader::getInstance() {
    static JsonValueReader instance;
    return &instance;
}

bool JsonValueReader::parse(rapidjson::Document& document, const char* text, size_t length) {
    // Without a stop-when-done flag, anything but whitespace after the root value is a parse error
    // too.
    document.Parse<rapidjson::kParseIterativeFlag>(text, length);
    return !document.HasParseError();
}

int JsonValueReader::getIntValue(const rapidjson::Value& root, const char* name, int defaultValue) const {
    const rapidjson::Value& value = jsonMember(root, name);
    // IsInt holds only for integers within the int range. Other numbers go through double:
    // 3000000000 gives 2147483647 and -2.7 gives -2.
    if (value.IsInt()) {
        return value.GetInt();
    }
    return value.IsNumber() ? ReaderHelpers::truncateToInt(value.GetDouble()) : defaultValue;
}

float JsonValueReader::getFloatValue(const rapidjson::Value& root, const char* name, float defaultValue) const {
    const rapidjson::Value& value = jsonMember(root, name);
    return value.IsNumber() ? static_cast<float>(value.GetDouble()) : defaultValue;
}

bool JsonValueReader::getBooleanValue(const rapidjson::Value& root, const char* name, bool defaultValue) const {
    const rapidjson::Value& value = jsonMember(root, name);
    // Null stands for a missing name as well as an explicit null. A number 1 or the string "true"
    // gives false, even where the default is true.
    return value.IsNull() ? defaultValue : value.IsTrue();
}

const char* JsonValueReader::getStringValue(const rapidjson::Value& root, const char* name,
                                            const char* defaultValue) const {
    const rapidjson::Value& value = jsonMember(root, name);
    return value.IsString() ? value.GetString() : defaultValue;
}

int JsonValueReader::getArrayCount(const rapidjson::Value& root, const char* name, int defaultValue) const {
    const rapidjson::Value& value = jsonMember(root, name);
    // An array that is present but empty gives 0, not the default.
    return value.IsArray() ? static_cast<int>(value.Size()) : defaultValue;
}

float JsonValueReader::getFloatValueFromArray(const rapidjson::Value& root, const char* arrayName, int index,
                                              float defaultValue) const {
    const rapidjson::Value& value = jsonElement(jsonMember(root, arrayName), index);
    return value.IsNumber() ? static_cast<float>(value.GetDouble()) : defaultValue;
}

const char* JsonValueReader::getStringValueFromArray(const rapidjson::Value& root, const char* arrayName, int index,
                                                     const char* defaultValue) const {
    const rapidjson::Value& value = jsonElement(jsonMember(root, arrayName), index);
    return value.IsString() ? value.GetString() : defaultValue;
}

const rapidjson::Value& JsonValueReader::getSubDictionary(const rapidjson::Value& root, const char* name) const {
    return jsonMember(root, name);
}

const rapidjson::Value& JsonValueReader::getSubDictionary(const rapidjson::Value& root, const char* name,
                                                          int index) const {
    return jsonElement(jsonMember(root, name), index);
}

const rapidjson::Value& JsonValueReader::getSubDictionary(const rapidjson::Value& root, int index) const {
    return jsonElement(root, index);
}

const rapidjson::Value& JsonValueReader::getDictionaryFromArray(const rapidjson::Value& root, const char* name,
                                                                int index) const {
    return getSubDictionary(root, name, index);
}

bool JsonValueReader::checkObjectExist(const rapidjson::Value& root) const {
    return !root.IsNull();
}

bool JsonValueReader::checkObjectExist(const rapidjson::Value& root, const char* name) const {
    // A member that holds an explicit null exists by this test, whereas fetching it with
    // getSubDictionary and testing the result above reports false.
    return name != nullptr && root.IsObject() && root.HasMember(name);
}

bool JsonValueReader::checkObjectExist(const rapidjson::Value& root, int index) const {
    return root.IsArray() && index >= 0 && rapidjson::SizeType(index) < root.Size();
}

}  // namespace lumostudio
