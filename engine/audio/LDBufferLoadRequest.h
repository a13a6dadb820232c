#pragma once
// One file to load into one sound id by an asynchronous load.

#include <memory>
#include <string>

class LDBufferLoadRequest {
public:
    static std::shared_ptr<LDBufferLoadRequest> create(int soundId, const std::string& filePath) {
        return std::shared_ptr<LDBufferLoadRequest>(new LDBufferLoadRequest(soundId, filePath));
    }

    const std::string& filePath() const { return m_filePath; }
    int soundId() const { return m_soundId; }

private:
    LDBufferLoadRequest(int soundId, std::string filePath) : m_filePath(std::move(filePath)), m_soundId(soundId) {}

    std::string m_filePath;
    int m_soundId;
};
