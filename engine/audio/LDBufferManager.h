#pragma once
// Stable sound ids for effect files in one sound engine: a file keeps its id while loaded, and the
// ids of released (or failed) files are given out again, the last freed first.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class LDSoundEngine;

class LDBufferManager {
public:
    explicit LDBufferManager(std::weak_ptr<LDSoundEngine> theSoundEngine);

    // The file's sound id, loading it when `create` is true and it is not loaded; -1 when it is not
    // loaded and create is false, or when loading fails.
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> m_loadedBuffers;
    std::vector<int> m_freedBuffers;
    std::weak_ptr<LDSoundEngine> m_soundEngine;
    int m_nextBufferId = 0;
};
