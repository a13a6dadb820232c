/*
 * Writes two upper-case digits per byte, the high half first: 0x3F picks digits 3 and 15, "3F".
 */
#include "app/receivers/HexText.h"

namespace HexText {

std::string hexString(const plat::Data& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace HexText
