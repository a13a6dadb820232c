#include "game/CMsound.h"

#include "engine/audio/LumoAudioSimpleAudioEngine.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/io/CDirectory.h"
#include "game3d/io/CIOmemory.h"

#include <cstring>

namespace {

constexpr size_t kSoundTokenSize = 256;
constexpr size_t kSoundNameSize = 260;

LumoAudio::SimpleAudioEngine* audio() {
    return LumoAudio::SimpleAudioEngine::getInstance();
}

IResourceManager* resource() {
    return Hollo3D::CAppEngine::m_pResource;
}

bool isTag(const char* token, const char* tag) {
    return std::strcmp(token, tag) == 0;
}

}  // namespace

CMsound::CMsound(const char* fileName) : m_strFile(Hollo3D::CDirectory::GetFullname(fileName)) {
    if (IResourceManager* manager = resource()) {
        Hollo3D::CDirectory::TrimPrefixDir(m_strFile, manager->GetResourceDir());
    }
}

void CMsound::Play(bool loop) {
    const uint32_t previous = m_idPlaying;
    m_idPlaying = audio()->playEffect(m_strFile.c_str(), loop, 1.0f, 0.0f, 1.0f);
    if (IResourceManager* manager = resource()) {
        manager->Log("AudioID(%d), srcID(%d)", static_cast<int>(m_idPlaying), static_cast<int>(previous));
    }
}

void CMsound::Pause() {
    if (m_idPlaying != 0) {
        audio()->pauseEffect(m_idPlaying);
    }
}

void CMsound::Stop() {
    if (m_idPlaying != 0) {
        audio()->stopEffect(m_idPlaying);
    }
}

bool CMsound::Init() {
    if (s_bInit) {
        return false;
    }
    s_bInit = true;
    audio();
    return true;
}

void CMsound::Shutdown() {
    if (!s_bInit) {
        return;
    }
    audio()->stopBackgroundMusic();
    audio()->stopAllEffects();
    s_bInit = false;
}

int CMsound::LoadList(const char* listPath, const char* /*packPath*/) {
    if (!s_bInit) {
        return 0;
    }
    const std::string fullName = Hollo3D::CDirectory::GetFullname(listPath);
    const size_t before = s_listSound.size();
    audio()->setEffectsVolume(0.0f);
    Hollo3D::CIOmemory io;
    if (!fullName.empty() && io.FileOpen(fullName.c_str(), "rb")) {
        ReadList(io);
    }
    audio()->setEffectsVolume(s_fSoundVolume);
    return static_cast<int>(s_listSound.size() - before);
}

void CMsound::ReadList(Hollo3D::CIObasic& io) {
    char token[kSoundTokenSize];
    while (io.ReadString(token, sizeof token) == 1) {
        if (isTag(token, "*SOUND")) {
            const uint32_t uid = io.ReadUID('\'');
            char name[kSoundNameSize];
            io.ReadDelimited(name, sizeof name, '"');
            auto entry = std::make_unique<CMsound>(name);
            entry->m_uidSound = uid;
            s_listSound.push_back(std::move(entry));
        } else if (isTag(token, "*SOUND_LINK")) {
            io.ReadUID('\'');
            io.ReadUID('\'');
        } else if (isTag(token, "*MUSIC")) {
            char name[kSoundNameSize];
            io.ReadUID('\'');
            io.ReadDelimited(name, sizeof name, '"');
        } else {
            io.SkipComment(token);
        }
    }
}

void CMsound::PlayUID(uint32_t uid, bool loop) {
    for (const auto& entry : s_listSound) {
        if (entry->m_uidSound == uid) {
            entry->Play(loop);
            return;
        }
    }
}

void CMsound::StopUID(uint32_t uid) {
    for (const auto& entry : s_listSound) {
        if (uid == 0) {
            entry->Stop();
        } else if (entry->m_uidSound == uid) {
            entry->Stop();
            return;
        }
    }
}

void CMsound::SetSoundVolume(float volume) {
    audio()->setEffectsVolume(volume);
    s_fSoundVolume = volume;
}

void CMsound::SetMusicVolume(float volume) {
    audio()->setBackgroundMusicVolume(volume);
    s_fMusicVolume = volume;
}

CMsound* CMsound::SetMusic(const char* fileName) {
    if (fileName == nullptr) {
        s_pMusic.reset();
        return nullptr;
    }
    if (!s_pMusic) {
        s_pMusic = std::make_unique<CMsound>(fileName);
    }
    s_pMusic->m_strFile = fileName;
    audio()->preloadBackgroundMusic(fileName);
    if (IResourceManager* manager = resource()) {
        manager->Log("Music File[%s]", fileName);
    }
    return s_pMusic.get();
}

void CMsound::PlayMusic(bool loop) {
    if (s_pMusic) {
        audio()->playBackgroundMusic(s_pMusic->m_strFile.c_str(), loop);
    }
}

void CMsound::PauseMusic() {
    if (s_pMusic) {
        audio()->pauseBackgroundMusic();
    }
}

void CMsound::StopMusic() {
    if (s_pMusic) {
        audio()->stopBackgroundMusic();
    }
}

bool CMsound::IsMusicPlaying() {
    return s_pMusic && audio()->isBackgroundMusicPlaying();
}

void CMsound::ResetForTesting() {
    s_listSound.clear();
    s_pMusic.reset();
    s_bInit = false;
    s_fSoundVolume = 1.0f;
    s_fMusicVolume = 1.0f;
}
