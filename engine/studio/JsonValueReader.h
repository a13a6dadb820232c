#pragma once
// Typed reads of JSON members with defaults, for every JSON reader of the editors' files. An absent
// member, a null one, or one of another JSON type than the getter reads gives the default; a root
// that is not an object has no members. getBooleanValue is true only for the literal true, and
// getIntValue truncates a fractional number towards zero, saturating at the int range.

#include <rapidjson/document.h>

#include <cstddef>

namespace lumostudio {

class JsonValueReader {
public:
    // Made on first use; holds no state.
    static JsonValueReader* getInstance();

    // Parses iteratively, so deep nesting costs no stack. False when the text does not parse.
    static bool parse(rapidjson::Document& document, const char* text, size_t length);

    int getIntValue(const rapidjson::Value& root, const char* name, int defaultValue = 0) const;
    float getFloatValue(const rapidjson::Value& root, const char* name, float defaultValue = 0.0f) const;
    bool getBooleanValue(const rapidjson::Value& root, const char* name, bool defaultValue = false) const;
    const char* getStringValue(const rapidjson::Value& root, const char* name,
                               const char* defaultValue = nullptr) const;
    int getArrayCount(const rapidjson::Value& root, const char* name, int defaultValue = 0) const;
    float getFloatValueFromArray(const rapidjson::Value& root, const char* arrayName, int index,
                                 float defaultValue) const;
    const char* getStringValueFromArray(const rapidjson::Value& root, const char* arrayName, int index,
                                        const char* defaultValue) const;

    // The member, the member's element, or the root's element; a null value when absent.
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, const char* name) const;
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, const char* name, int index) const;
    const rapidjson::Value& getSubDictionary(const rapidjson::Value& root, int index) const;
    const rapidjson::Value& getDictionaryFromArray(const rapidjson::Value& root, const char* name, int index) const;

    bool checkObjectExist(const rapidjson::Value& root) const;
    bool checkObjectExist(const rapidjson::Value& root, const char* name) const;
    // Root is an array and 0 <= index < its size.
    bool checkObjectExist(const rapidjson::Value& root, int index) const;

private:
    JsonValueReader() = default;
};

}  // namespace lumostudio
