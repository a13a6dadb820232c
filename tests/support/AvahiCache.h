#pragma once
// What the test avahi-daemon holds in its cache: the services still announced, and for about a
// second after their publisher went (until their goodbyes expire) the ones withdrawn. A browse
// started meanwhile still finds those, and reports them gone a moment later.

#include <optional>
#include <string>
#include <vector>

namespace support {

// The names of the services of `type` ("_http._tcp") the daemon holds now, in its order; none
// when the daemon cannot be asked.
std::optional<std::vector<std::string>> cachedServiceNames(const std::string& type);

// Runs the main run loop until the daemon holds no service of `types`, for up to `seconds` of
// real time; what it still holds then (quoted names), or "" once it holds none.
std::string waitUntilNoneCached(const std::vector<std::string>& types, double seconds = 10.0);

}  // namespace support
