/*
 * Holds the one host and the one file that may be served, and answers for each request whether it
 * matches them. fileFor works on a copy from servedFile, so the disk is not read while the guard
 * is held.
 */
#include "app/sending/ZKLocalMediaShare.h"

#include <system_error>

void ZKLocalMediaShare::setAllowedHost(std::string host) {
    m_share.with([&](Share& share) { share.allowedHost = std::move(host); });
}

std::string ZKLocalMediaShare::allowedHost() const {
    return m_share.with([](const Share& share) { return share.allowedHost; });
}

void ZKLocalMediaShare::setServedFile(std::optional<std::filesystem::path> file) {
    m_share.with([&](Share& share) { share.servedFile = std::move(file); });
}

std::optional<std::filesystem::path> ZKLocalMediaShare::servedFile() const {
    return m_share.with([](const Share& share) { return share.servedFile; });
}

void ZKLocalMediaShare::clear() {
    m_share.set({});
}

bool ZKLocalMediaShare::allowsHost(const std::string& host) const {
    // Without the test for empty, an empty peer name would match a host that was never set.
    return m_share.with([&](const Share& share) { return !share.allowedHost.empty() && host == share.allowedHost; });
}

std::optional<std::filesystem::path> ZKLocalMediaShare::fileFor(const std::filesystem::path& path) const {
    auto served = servedFile();
    if (!served || path.empty()) {
        return std::nullopt;
    }
    std::error_code error;
    // Both paths are resolved because either may contain links or ".."; a path that does not exist
    // fails here.
    auto wanted = std::filesystem::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    auto file = std::filesystem::canonical(*served, error);
    if (error || wanted != file || !std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    return file;
}
