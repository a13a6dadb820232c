/*
 * Turns the bytes of a localisation table into a key-to-text map in one forward pass.
 * StringsFile::parse drops a leading byte-order mark, then drives a Parser whose position moves on
 * through the text as each piece is read: key, '=', value, ';'. A piece that fails ends the whole
 * parse with nothing, so a caller gets the complete table or none of it.
 */
#include "platform/foundation/StringsFile.h"

#include <cctype>
#include <string_view>

namespace plat {

namespace {

// Encodes one code point in one to three bytes. Three are enough because the caller reads four hex
// digits, at most 0xFFFF. Example: 0xE9 is below 0x800, so it becomes 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    // Skips white space and comments; false on an unterminated comment.
    bool skipSpace() {
        while (m_pos < m_text.size()) {
            if (std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
                ++m_pos;
            } else if (m_text.substr(m_pos, 2) == "//") {
                auto end = m_text.find('\n', m_pos);
                m_pos = end == std::string_view::npos ? m_text.size() : end;
            } else if (m_text.substr(m_pos, 2) == "/*") {
                auto end = m_text.find("*/", m_pos + 2);
                if (end == std::string_view::npos) {
                    return false;
                }
                m_pos = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    // Skips white space and comments first, so they may stand between any two tokens. A character
    // other than c is left unconsumed.
    bool expect(char c) {
        if (!skipSpace() || atEnd() || m_text[m_pos] != c) {
            return false;
        }
        ++m_pos;
        return true;
    }

    // Only the opening quote goes through expect(); the rest is read raw, so "//" or a line break
    // inside a string stays part of it. Text that ends before the closing quote gives nothing.
    std::optional<std::string> quoted() {
        if (!expect('"')) {
            return std::nullopt;
        }
        std::string out;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size()) {
                return std::nullopt;
            }
            char e = m_text[m_pos++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'U':
                case 'u': {
                    uint32_t code = 0;
                    for (int i = 0; i < 4; ++i) {
                        if (m_pos >= m_text.size() || !std::isxdigit(static_cast<unsigned char>(m_text[m_pos]))) {
                            return std::nullopt;
                        }
                        char h = static_cast<char>(std::tolower(static_cast<unsigned char>(m_text[m_pos++])));
                        // Digits sort before letters in ASCII, so one comparison tells them apart.
                        // "00e9" builds 0, 0, 14 and then 14 * 16 + 9 = 233.
                        code = code * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
                    }
                    appendUtf8(out, code);
                    break;
                }
                // Covers \" and \\; an unlisted escaped character also stands for itself.
                default:
                    out += e;
                    break;
            }
        }
        return std::nullopt;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

}  // namespace

std::optional<std::map<std::string, std::string>> StringsFile::parse(const Data& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    Parser parser(text);
    std::map<std::string, std::string> table;
    while (true) {
        if (!parser.skipSpace()) {
            return std::nullopt;
        }
        if (parser.atEnd()) {
            return table;
        }
        auto key = parser.quoted();
        if (!key || !parser.expect('=')) {
            return std::nullopt;
        }
        auto value = parser.quoted();
        if (!value || !parser.expect(';')) {
            return std::nullopt;
        }
        // A repeated key keeps its last value.
        table[*key] = *value;
    }
}

}  // namespace plat
