#pragma once
// What the local-media connections of one file server may serve: the one file being played, to
// the one host the transmitter is connected to. The transmitter sets both; every connection reads
// them on each request, so a change applies to the next request.

#include "platform/core/Guarded.h"

#include <filesystem>
#include <optional>
#include <string>

class ZKLocalMediaShare {
public:
    void setAllowedHost(std::string host);
    std::string allowedHost() const;
    // Nothing serves no file.
    void setServedFile(std::optional<std::filesystem::path> file);
    std::optional<std::filesystem::path> servedFile() const;
    // Forgets the host and the file.
    void clear();

    // True only for the allowed host; with none set, no host is allowed.
    bool allowsHost(const std::string& host) const;
    // The served file when `path` names it: both resolve to the same regular file.
    std::optional<std::filesystem::path> fileFor(const std::filesystem::path& path) const;

private:
    struct Share {
        std::string allowedHost;
        std::optional<std::filesystem::path> servedFile;
    };
    // The transmitter writes it, the server's connections read it.
    plat::Guarded<Share> m_share;
};
