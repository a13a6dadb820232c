#include "tests/support/AvahiCache.h"

#include "platform/core/ManualClock.h"
#include "tests/support/Subprocess.h"

#include <cctype>
#include <sstream>

namespace support {

namespace {

// avahi-browse writes a byte of a name outside letters and digits as "\DDD" (decimal) and
// escapes its own separators with a backslash.
std::string unescaped(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\' || i + 1 == name.size()) {
            out += name[i];
        } else if (i + 3 < name.size() && std::isdigit(static_cast<unsigned char>(name[i + 1])) &&
                   std::isdigit(static_cast<unsigned char>(name[i + 2])) &&
                   std::isdigit(static_cast<unsigned char>(name[i + 3]))) {
            out += static_cast<char>(std::stoi(name.substr(i + 1, 3)));
            i += 3;
        } else {
            out += name[++i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> cachedServiceNames(const std::string& type) {
    // -c: what the cache holds, without waiting for answers; -p: one "+;if;proto;name;type;domain" line each.
    const auto dump = runProcess({"avahi-browse", "-c", "-p", "-k", type});
    if (dump.exitCode != 0) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("+;", 0) != 0) {
            continue;
        }
        // Fields: "+", interface, protocol, name, type, domain; the name's own ';' are escaped.
        size_t start = 0;
        for (int field = 0; field < 3 && start != std::string::npos; ++field) {
            start = line.find(';', start);
            start = start == std::string::npos ? start : start + 1;
        }
        if (start == std::string::npos) {
            continue;
        }
        size_t end = start;
        while (end < line.size() && line[end] != ';') {
            end += line[end] == '\\' ? 2 : 1;
        }
        names.push_back(unescaped(line.substr(start, end - start)));
    }
    return names;
}

std::string waitUntilNoneCached(const std::vector<std::string>& types, double seconds) {
    std::string held;
    plat::testing::waitUntil(
        [&] {
            held.clear();
            for (const auto& type : types) {
                const auto names = cachedServiceNames(type);
                if (!names) {
                    held += " (no answer about " + type + ")";
                }
                for (const auto& name : names.value_or(std::vector<std::string>{})) {
                    held += " \"" + name + "\"";
                }
            }
            return held.empty();
        },
        seconds);
    return held;
}

}  // namespace support
