#pragma once
// A misuse of an interface by the program itself: a broken assertion or a call that is not
// allowed in the current state. Never thrown for input from a peer, a file or the network.

#include <stdexcept>
#include <string>

namespace plat {

class ProgrammingError : public std::logic_error {
public:
    ProgrammingError(const std::string& text, const char* file, int line)
        : std::logic_error(text + " (" + file + ":" + std::to_string(line) + ")"),
          m_text(text),
          m_file(file),
          m_line(line) {}

    const std::string& text() const { return m_text; }
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }

private:
    std::string m_text;
    std::string m_file;
    int m_line;
};

}  // namespace plat
