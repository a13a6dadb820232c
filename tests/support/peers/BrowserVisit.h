#pragma once
// The browser's part in a sign-in: requesting an address (a redirect back to the app on loopback)
// and waiting for the answer while the main run loop turns.

#include <string>

namespace support {

// The answer's status; 0 when nothing answered.
long visitAsBrowser(const std::string& address);

}  // namespace support
