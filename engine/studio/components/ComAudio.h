#pragma once
// A scene component for sound: a "LMBackgroundAudio" record starts its music at once (looping when
// the record's loop is non-zero), a "LMComAudio" record names a sound effect, which is preloaded.
// Leaving the node stops the music and every effect.

#include "engine/base/Component.h"

#include <string>

namespace lumostudio {

class ComAudio : public lumo2d::Component {
public:
    static ComAudio* create();

    bool init() override { return true; }
    void onEnter() override {}
    void onExit() override;
    bool serialize(void* r) override;
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }

    const std::string& getFile() const { return m_filePath; }
    bool isLoop() const { return m_loop; }

protected:
    ComAudio();

private:
    std::string m_filePath;
    bool m_loop = false;
};

}  // namespace lumostudio
