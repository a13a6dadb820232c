#pragma once
// What the Dropbox client reports: a listing entry (a folder's listing carries its contents and
// their hash) and the linked account.

#include <cstdint>
#include <string>
#include <vector>

namespace plat::services {

struct DropboxMetadata {
    bool isDirectory = false;
    std::string path;  // absolute, beginning with "/"
    std::string filename;
    std::string rev;  // files only
    uint64_t totalBytes = 0;
    std::string hash;  // a listing's: a digest of its entries' sorted paths, revisions and folder flags
    std::vector<DropboxMetadata> contents;

    // The hash of a listing with these entries.
    static std::string hashOf(const std::vector<DropboxMetadata>& entries);
};

struct DropboxAccountInfo {
    std::string displayName;
    std::string userId;
};

}  // namespace plat::services
