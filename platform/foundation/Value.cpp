/*
 * Converts between JSON text and Value trees with JsonCpp, building a new reader or writer on each
 * call so that calls share no state.
 */
#include "platform/foundation/Value.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <memory>

namespace plat {

std::optional<Value> parseJson(std::string_view text, bool topLevelContainer) {
    Json::CharReaderBuilder builder;
    // strictMode fills the whole settings object, so the overrides below must come after it or
    // they would be lost.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["strictRoot"] = topLevelContainer;
    // With a repeated key the last one wins: {"a":1,"a":2} parses to a = 2.
    builder["rejectDupKeys"] = false;
    builder["stackLimit"] = 512;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Value value;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {  // nesting deeper than the stack limit
        return std::nullopt;
    }
    if (topLevelContainer && !value.isObject() && !value.isArray()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Value> parseJson(const Data& bytes, bool topLevelContainer) {
    return parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), topLevelContainer);
}

std::string writeJson(const Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

const Value* findMember(const Value& dictionary, std::string_view key) {
    if (!dictionary.isObject()) {
        return nullptr;
    }
    // Taking both ends of the key means it needs no terminating zero. The result points into the
    // dictionary and is good only while that member stays there.
    return dictionary.find(key.data(), key.data() + key.size());
}

}  // namespace plat
