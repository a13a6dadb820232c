#pragma once
// The lines a log capture took, as the terminal shows them with LUMORA_DEBUG set.
#include "platform/foundation/Log.h"

#include <cstddef>
#include <string>
#include <vector>

// The lines from `first` on, each ended by a newline.
inline std::string LogText(const plat::LogCapture& log, size_t first = 0) {
    const std::vector<std::string> lines = log.lines();
    std::string text;
    for (size_t i = first; i < lines.size(); ++i) {
        text += lines[i] + "\n";
    }
    return text;
}

// How often `part` occurs in `text`.
inline size_t TimesIn(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}
