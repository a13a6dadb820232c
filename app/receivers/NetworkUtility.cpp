#include "app/receivers/NetworkUtility.h"

#include <arpa/inet.h>

namespace NetworkUtility {

uint32_t unsignedIntFromIPAddres(const std::string& text) {
    in_addr address{};
    // A U+0000 inside would make the parser read only the text before it.
    if (text.find('\0') != std::string::npos || inet_aton(text.c_str(), &address) == 0) {
        return 0xFFFFFFFF;
    }
    return ntohl(address.s_addr);
}

}  // namespace NetworkUtility
