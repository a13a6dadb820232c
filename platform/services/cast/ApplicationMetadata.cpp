/*
 * Reads one application entry leniently: only the application and transport ids are required, and
 * other trouble leaves a field empty instead of refusing the entry.
 */
#include "platform/services/cast/ApplicationMetadata.h"

namespace plat::cast {

std::optional<ApplicationMetadata> ApplicationMetadata::fromJson(const Value& application) {
    if (!application.isObject() || !application["appId"].isString() || !application["transportId"].isString()) {
        return std::nullopt;
    }
    ApplicationMetadata metadata;
    metadata.applicationID = application["appId"].asString();
    metadata.transportID = application["transportId"].asString();
    // A field that is absent or not a string becomes "".
    metadata.applicationName = application["displayName"].isString() ? application["displayName"].asString() : "";
    metadata.sessionID = application["sessionId"].isString() ? application["sessionId"].asString() : "";
    metadata.statusText = application["statusText"].isString() ? application["statusText"].asString() : "";
    // Entries without a string "name" are skipped; the others keep their order.
    for (const auto& entry : application["namespaces"]) {
        if (entry.isObject() && entry["name"].isString()) {
            metadata.namespaces.push_back(entry["name"].asString());
        }
    }
    return metadata;
}

}  // namespace plat::cast
