/*
 * Builds the exception text as "text (file:line)" and also keeps the three parts separately.
 */
#include "platform/foundation/ProgrammingError.h"

namespace plat {

ProgrammingError::ProgrammingError(const std::string& text, const char* file, int line)
    : std::logic_error(text + " (" + file + ":" + std::to_string(line) + ")"),
      m_text(text),
      m_file(file),
      m_line(line) {}

}  // namespace plat
