#include "app/sending/ZKLocalMediaShare.h"

#include <system_error>

void ZKLocalMediaShare::setAllowedHost(std::string host) {
    std::lock_guard lock(m_lock);
    m_allowedHost = std::move(host);
}

std::string ZKLocalMediaShare::allowedHost() const {
    std::lock_guard lock(m_lock);
    return m_allowedHost;
}

void ZKLocalMediaShare::setServedFile(std::optional<std::filesystem::path> file) {
    std::lock_guard lock(m_lock);
    m_servedFile = std::move(file);
}

std::optional<std::filesystem::path> ZKLocalMediaShare::servedFile() const {
    std::lock_guard lock(m_lock);
    return m_servedFile;
}

void ZKLocalMediaShare::clear() {
    std::lock_guard lock(m_lock);
    m_allowedHost.clear();
    m_servedFile.reset();
}

bool ZKLocalMediaShare::allowsHost(const std::string& host) const {
    std::lock_guard lock(m_lock);
    return !m_allowedHost.empty() && host == m_allowedHost;
}

std::optional<std::filesystem::path> ZKLocalMediaShare::fileFor(const std::filesystem::path& path) const {
    auto served = servedFile();
    if (!served || path.empty()) {
        return std::nullopt;
    }
    std::error_code error;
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
