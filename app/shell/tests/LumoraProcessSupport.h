#pragma once
// What the tests of the lumora program as a child share: clicks in its window, and the lines the
// README's "On the terminal" section names (a run of the program may write no other).

#include "platform/core/ChildProcess.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/Files.h"
#include "tests/support/Bytes.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program's window once it shows (its id), or "" when the program ended first or none came
// within a minute.
inline std::string programWindow(const std::string& display, plat::ChildProcess& program) {
    std::string window;
    plat::testing::waitUntil(
        [&] {
            const auto found = support::xdotool(display, {"search", "--onlyvisible", "--name", "^Lumora$"});
            window = found.out.substr(0, found.out.find('\n'));
            return !window.empty() || program.exited();
        },
        60);
    return program.exited() ? "" : window;
}

// A click at window pixels `at` of window `window`.
inline void click(const std::string& display, const std::string& window, const int (&at)[2]) {
    support::xdotool(display,
                     {"mousemove", "--window", window, std::to_string(at[0]), std::to_string(at[1]), "click", "1"});
}

// The lines the README's "On the terminal" names, each cut at its "…" wildcards.
inline std::vector<std::vector<std::string>> terminalLines() {
    const char* bundle = std::getenv("LUMORA_BUNDLE");
    const auto readme = std::filesystem::path(bundle ? bundle : "resources").parent_path() / "README.md";
    std::istringstream text(support::textOf(plat::files::readFile(readme).value_or(plat::Data())));
    std::vector<std::vector<std::string>> patterns;
    bool inSection = false;
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## On the terminal";
        } else if (inSection && line.rfind("    ", 0) == 0) {
            std::vector<std::string> parts;
            const std::string wildcard = "\u2026";
            std::string rest = line.substr(4);
            for (size_t at; (at = rest.find(wildcard)) != std::string::npos; rest = rest.substr(at + wildcard.size())) {
                parts.push_back(rest.substr(0, at));
            }
            parts.push_back(rest);
            patterns.push_back(parts);
        }
    }
    return patterns;
}

inline bool matches(const std::string& line, const std::vector<std::string>& parts) {
    if (line.rfind(parts.front(), 0) != 0) {
        return false;
    }
    size_t at = parts.front().size();
    for (size_t i = 1; i < parts.size(); ++i) {
        const size_t found =
            i + 1 == parts.size() ? line.size() - std::min(line.size(), parts[i].size()) : line.find(parts[i], at);
        if (found == std::string::npos || found < at || line.compare(found, parts[i].size(), parts[i]) != 0) {
            return false;
        }
        at = found + parts[i].size();
    }
    return parts.size() > 1 || line.size() == parts.front().size();
}

// Every line of `reported` is one the README names.
inline void expectOnlyReadmeLines(const std::string& reported) {
    const auto named = terminalLines();
    ASSERT_FALSE(named.empty()) << "no lines in the README";
    std::istringstream lines(reported);
    for (std::string line; std::getline(lines, line);) {
        bool found = false;
        for (const auto& parts : named) {
            found = found || matches(line, parts);
        }
        EXPECT_TRUE(found) << "not named in the README: " << line;
    }
}

}  // namespace
