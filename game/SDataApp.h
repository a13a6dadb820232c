#pragma once
// The game's settings: in memory only, so every start begins with the defaults. A music volume
// above 0 lets music play.

#include <cstdint>

struct SDataApp {
    char m_tag[4];
    uint32_t m_nVersion;
    float m_fMusicVolume;
    float m_fSoundVolume;
};
