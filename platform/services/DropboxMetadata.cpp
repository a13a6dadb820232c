#include "platform/services/DropboxMetadata.h"

#include "platform/crypto/Md5.h"

#include <algorithm>

namespace plat::services {

std::string DropboxMetadata::hashOf(const std::vector<DropboxMetadata>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (const auto& entry : entries) {
        // Fields are separated by NUL, which no path or revision holds.
        lines.push_back(entry.path + '\0' + entry.rev + '\0' + (entry.isDirectory ? "1" : "0") + '\n');
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& line : lines) {
        all += line;
    }
    return plat::md5Hex(all);
}

}  // namespace plat::services
