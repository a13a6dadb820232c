#pragma once
// Loads a list of files into the sound engine's buffers on an operation queue's thread, advancing
// the engine's load progress after each, then sets it to 1 and posts kLDN_AsynchLoadComplete on
// that thread (observers that touch the UI hop to the main queue themselves).

#include "platform/core/Operation.h"

#include <memory>
#include <vector>

class LDBufferLoadRequest;
class LDSoundEngine;

class LDAsynchBufferLoader : public plat::Operation {
public:
    static std::shared_ptr<LDAsynchBufferLoader> create(std::vector<std::shared_ptr<LDBufferLoadRequest>> loadRequests,
                                                        std::shared_ptr<LDSoundEngine> theSoundEngine);

protected:
    void main() override;

private:
    LDAsynchBufferLoader(std::vector<std::shared_ptr<LDBufferLoadRequest>> loadRequests,
                         std::shared_ptr<LDSoundEngine> theSoundEngine);

    std::vector<std::shared_ptr<LDBufferLoadRequest>> m_loadRequests;
    std::shared_ptr<LDSoundEngine> m_soundEngine;
};
