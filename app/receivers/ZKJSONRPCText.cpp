/*
 * Turns JSON text into values and back, reporting failures as Cocoa-style errors. Both directions
 * check their input before handing it to the platform's parser or writer, and both report through
 * the same helper. The writer first walks the whole value, so a bad part deep inside stops it
 * before any text is made.
 */
#include "app/receivers/ZKJSONRPCText.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/Utf8.h"

#include <cmath>

namespace {

const std::string kJSONErrorDomain = "NSCocoaErrorDomain";
constexpr long kReadCorruptError = 3840;
constexpr long kWriteInvalidError = 3852;
const std::string kReadDescription = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
const std::string kWriteDescription = "The data couldn\u2019t be written because it isn\u2019t in the correct format.";

// Does nothing when the caller passed no error slot. The description is localized for display,
// while the detail goes untranslated into userInfo.
void report(std::optional<plat::Error>* error, long code, const std::string& description, const std::string& detail) {
    if (!error) {
        return;
    }
    plat::Error e{kJSONErrorDomain, code, plat::localized(description), plat::Value(Json::objectValue)};
    e.userInfo["NSDebugDescription"] = detail;
    *error = e;
}

// The first part of the value that JSON text cannot hold, or nothing.
std::optional<std::string> unwritable(const plat::Value& value) {
    // Depth first, stopping at the first fault: [1, {"a": NaN}] goes through the array and the
    // object and returns the number message. Integers, booleans and null reach the default, as
    // they always have a JSON form.
    switch (value.type()) {
        case Json::realValue:
            if (!std::isfinite(value.asDouble())) {
                return "Invalid number value (NaN or infinity) in JSON write";
            }
            return std::nullopt;
        case Json::stringValue:
            if (!plat::isValidUtf8(value.asString())) {
                return "Invalid string value (not UTF-8) in JSON write";
            }
            return std::nullopt;
        case Json::arrayValue:
            for (const auto& item : value) {
                if (auto why = unwritable(item)) {
                    return why;
                }
            }
            return std::nullopt;
        case Json::objectValue:
            for (auto it = value.begin(); it != value.end(); ++it) {
                // The key is tested before its value, so a bad key is the fault reported when both
                // are bad.
                if (!plat::isValidUtf8(it.name())) {
                    return "Invalid key (not UTF-8) in JSON write";
                }
                if (auto why = unwritable(*it)) {
                    return why;
                }
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

namespace ZKJSONRPCText {

std::optional<plat::Value> read(const std::string& text, std::optional<plat::Error>* error) {
    // Cleared first, so an error left from an earlier call cannot be taken for this one's.
    if (error) {
        error->reset();
    }
    // Tested ahead of parsing so that bad bytes get their own detail instead of the malformed-JSON
    // one.
    if (!plat::isValidUtf8(text)) {
        report(error, kReadCorruptError, kReadDescription, "Unable to convert data to string");
        return std::nullopt;
    }
    auto value = plat::parseJson(text, /*topLevelContainer=*/true);
    if (!value) {
        report(error, kReadCorruptError, kReadDescription,
               "Malformed JSON, or a top level that is neither object nor array");
    }
    // Empty after a failed parse, so this one return serves both outcomes.
    return value;
}

std::optional<std::string> write(const plat::Value& value, std::optional<plat::Error>* error) {
    if (error) {
        error->reset();
    }
    // A bare string, number or null is refused here, though each may stand inside a container.
    if (!value.isObject() && !value.isArray()) {
        report(error, kWriteInvalidError, kWriteDescription, "Invalid top-level type in JSON write");
        return std::nullopt;
    }
    if (auto why = unwritable(value)) {
        report(error, kWriteInvalidError, kWriteDescription, *why);
        return std::nullopt;
    }
    return plat::writeJson(value);
}

}  // namespace ZKJSONRPCText
