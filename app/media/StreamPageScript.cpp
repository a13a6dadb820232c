/*
 * Prepares the script put into a stream page and decides whether a downloaded script replaces the
 * current one. injection writes the variables as declarations ahead of the detection script, using
 * literal and quoted for their values. shouldReplace compares the versions that jsVersion finds in
 * the two texts.
 */
#include "app/media/StreamPageScript.h"

#include "platform/services/VersionChecker.h"

#include <cmath>
#include <cstdio>
#include <regex>

std::optional<std::string> StreamPageScript::jsVersion(const std::string& script) {
    // The group runs to the last semicolon on the line, so "ZK_JAVASCRIPT_VERSION: 1.4;" gives
    // "1.4".
    static const std::regex versionLine("ZK_JAVASCRIPT_VERSION\\s*:\\s*(.*);",
                                        std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    if (!std::regex_search(script, match, versionLine)) {
        return std::nullopt;
    }
    return match[1].str();
}

std::string StreamPageScript::injection(const plat::Value& variables, const std::string& detectionScript) {
    std::string script;
    if (variables.isObject()) {
        for (const auto& name : variables.getMemberNames()) {
            // The name goes in unquoted, so it must be a valid script identifier.
            script += "var " + name + "=" + literal(variables[name]) + ";";
        }
    }
    return script + detectionScript;
}

std::string StreamPageScript::literal(const plat::Value& value) {
    if (value.isBool()) {
        return value.asBool() ? "true" : "false";
    }
    if (value.isInt64()) {
        return std::to_string(value.asInt64());
    }
    if (value.isUInt64()) {
        return std::to_string(value.asUInt64());
    }
    if (value.isDouble() && std::isfinite(value.asDouble())) {
        char text[32];
        // Seventeen significant digits bring a double back exactly.
        std::snprintf(text, sizeof text, "%.17g", value.asDouble());
        return text;
    }
    if (value.isString()) {
        return quoted(value.asString());
    }
    // Null, arrays, objects and non-finite numbers arrive in the page as strings holding their
    // JSON text.
    return quoted(plat::writeJson(value));
}

std::string StreamPageScript::quoted(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
            // U+2028 and U+2029 end a line in older script parsers.
            out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else if (c == '<' && i + 1 < text.size() && text[i + 1] == '/') {
            // Keeps a closing script tag inside a text from ending the script element; the
            // string's value stays the same.
            out += "<\\/";
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool StreamPageScript::shouldReplace(const std::string& current, const std::string& downloaded) {
    const auto currentVersion = jsVersion(current);
    const auto downloadedVersion = jsVersion(downloaded);
    if (!currentVersion || !downloadedVersion) {
        return false;
    }
    const auto order = plat::services::VersionChecker::compareVersions(*currentVersion, *downloadedVersion);
    // An equal version replaces too; a missing version or one that cannot be compared keeps the
    // current script.
    return order && *order <= 0;
}
