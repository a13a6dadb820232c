/*
 * Reads an XML property list into a JSON value. The document is parsed by tinyxml2, and
 * readElement then walks it recursively, picking the conversion by element name. Failure is all or
 * nothing: an unknown element, a bad number or a misplaced key anywhere makes the whole read
 * return nothing. The results are copies, so they outlive the XML document.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Files.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

namespace {

// Bounds the recursion of readElement, so that deep nesting fails instead of using up the stack.
// The top element has depth 0, and depth 256 is the last one read.
constexpr int kMaxDepth = 256;

std::string textOf(const tinyxml2::XMLElement* element) {
    // GetText gives null for an element without text, so an empty string element reads as "".
    const char* text = element->GetText();
    return text ? text : "";
}

std::optional<Value> readInteger(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // strtoull and strtoll set errno on overflow but never clear it, so an old error would look
    // like a new one.
    errno = 0;
    char* end = nullptr;
    // Text without a minus is read as unsigned to keep the range above INT64_MAX:
    // 9223372036854775807 becomes an Int64, while 9223372036854775808 becomes a UInt64.
    if (text[0] != '-') {
        unsigned long long u = std::strtoull(text.c_str(), &end, 10);
        if (errno != 0 || *end != '\0') {
            return std::nullopt;
        }
        if (u <= static_cast<unsigned long long>(INT64_MAX)) {
            return Value(static_cast<Json::Int64>(u));
        }
        return Value(static_cast<Json::UInt64>(u));
    }
    long long i = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') {
        return std::nullopt;
    }
    return Value(static_cast<Json::Int64>(i));
}

std::optional<Value> readReal(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    // Leftover text such as the "x" in "1.5x" refuses the number; when nothing converts, end stays
    // at the start and is caught here too.
    if (*end != '\0') {
        return std::nullopt;
    }
    return Value(d);
}

std::optional<Value> readElement(const tinyxml2::XMLElement* element, int depth) {
    if (depth > kMaxDepth) {
        return std::nullopt;
    }
    const std::string name = element->Name();
    if (name == "dict") {
        Value dict(Json::objectValue);
        for (auto* key = element->FirstChildElement(); key; key = key->NextSiblingElement()) {
            // Children must come in pairs, a key and then its value; a key at the end without a
            // value fails the dictionary. When a key occurs twice, the later value replaces the
            // earlier one.
            auto* item = key->NextSiblingElement();
            if (std::strcmp(key->Name(), "key") != 0 || !item) {
                return std::nullopt;
            }
            auto value = readElement(item, depth + 1);
            if (!value) {
                return std::nullopt;
            }
            dict[textOf(key)] = std::move(*value);
            // Steps onto the value, so that the loop's own step lands on the next key.
            key = item;
        }
        return dict;
    }
    if (name == "array") {
        Value array(Json::arrayValue);
        for (auto* item = element->FirstChildElement(); item; item = item->NextSiblingElement()) {
            auto value = readElement(item, depth + 1);
            if (!value) {
                return std::nullopt;
            }
            array.append(std::move(*value));
        }
        return array;
    }
    if (name == "string" || name == "date") {
        return Value(textOf(element));
    }
    if (name == "integer") {
        return readInteger(textOf(element));
    }
    if (name == "real") {
        return readReal(textOf(element));
    }
    if (name == "true" || name == "false") {
        return Value(name == "true");
    }
    if (name == "data") {
        std::string packed;
        for (char c : textOf(element)) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                packed += c;
            }
        }
        return Value(packed);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Value> PropertyList::read(const Data& xml) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(xml.data()), xml.size()) != tinyxml2::XML_SUCCESS) {
        return std::nullopt;
    }
    auto* root = doc.FirstChildElement("plist");
    auto* top = root ? root->FirstChildElement() : nullptr;
    // A property list holds exactly one top value, so both an empty plist and one with two
    // elements are refused.
    if (!top || top->NextSiblingElement()) {
        return std::nullopt;
    }
    return readElement(top, 0);
}

std::optional<Value> PropertyList::readFile(const std::filesystem::path& path) {
    auto bytes = files::readFile(path);
    return bytes ? read(*bytes) : std::nullopt;
}

}  // namespace plat
