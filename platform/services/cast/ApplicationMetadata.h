#pragma once
// A receiver application running on a device, as its receiver status describes it.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace plat::cast {

struct ApplicationMetadata {
    std::string applicationID;
    std::string applicationName;
    std::string sessionID;
    std::string transportID;
    std::string statusText;
    std::vector<std::string> namespaces;

    // One entry of a receiver status's "applications"; nothing without an id and a transport.
    static std::optional<ApplicationMetadata> fromJson(const Value& application);

    bool operator==(const ApplicationMetadata& other) const = default;
};

}  // namespace plat::cast
