/*
 * Plays short effects and one music track through the audio engine. LoadList, which needs Init
 * first, turns a list file into entries that PlayUID and StopUID search from the front. An entry's
 * Play keeps the id of the effect it started, and Pause and Stop act on that id. Music takes its
 * own path: SetMusic names the track, then the other music calls work on it. The volume setters
 * also remember their value, because LoadList mutes the effects while it reads.
 */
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

LumoAudio::SimpleAudioEngine* soundFacade() {
    return LumoAudio::SimpleAudioEngine::getInstance();
}

// May be null, so each caller tests it; without a manager, sounds still play but names are not
// trimmed and nothing is logged.
IResourceManager* soundResource() {
    return Hollo3D::CAppEngine::m_pResource;
}

// Compares the whole token, so "*SOUND_LINK" is not taken for "*SOUND", which is tested first.
bool isSoundTag(const char* token, const char* tag) {
    return std::strcmp(token, tag) == 0;
}

}  // namespace

// The name is made full before the resource directory is cut off its front; without a manager the
// full name stays.
CMsound::CMsound(const char* fileName) : m_strFile(Hollo3D::CDirectory::GetFullname(fileName)) {
    if (IResourceManager* manager = soundResource()) {
        Hollo3D::CDirectory::TrimPrefixDir(m_strFile, manager->GetResourceDir());
    }
}

// Only the newest id is kept: after two calls, Pause and Stop reach the second effect.
void CMsound::Play(bool loop) {
    const uint32_t previous = m_idPlaying;
    m_idPlaying = soundFacade()->playEffect(m_strFile.c_str(), loop, 1.0f, 0.0f, 1.0f);
    if (IResourceManager* manager = soundResource()) {
        manager->Log("AudioID(%d), srcID(%d)", static_cast<int>(m_idPlaying), static_cast<int>(previous));
    }
}

void CMsound::Pause() {
    if (m_idPlaying != 0) {
        soundFacade()->pauseEffect(m_idPlaying);
    }
}

void CMsound::Stop() {
    if (m_idPlaying != 0) {
        soundFacade()->stopEffect(m_idPlaying);
    }
}

bool CMsound::Init() {
    if (s_bInit) {
        return false;
    }
    s_bInit = true;
    soundFacade();
    return true;
}

void CMsound::Shutdown() {
    if (!s_bInit) {
        return;
    }
    // The list survives, so a LoadList after a new Init appends to the old entries.
    soundFacade()->stopBackgroundMusic();
    soundFacade()->stopAllEffects();
    s_bInit = false;
}

int CMsound::LoadList(const char* listPath, const char* /*packPath*/) {
    if (!s_bInit) {
        return 0;
    }
    const std::string fullName = Hollo3D::CDirectory::GetFullname(listPath);
    const size_t before = s_listSound.size();
    soundFacade()->setEffectsVolume(0.0f);
    Hollo3D::CIOmemory io;
    if (!fullName.empty() && io.FileOpen(fullName.c_str(), "rb")) {
        ReadList(io);
    }
    // Reached also when the file did not open, so the mute does not outlast the call.
    soundFacade()->setEffectsVolume(s_fSoundVolume);
    return static_cast<int>(s_listSound.size() - before);
}

void CMsound::ReadList(Hollo3D::CIObasic& io) {
    char token[kSoundTokenSize];
    while (io.ReadString(token, sizeof token) == 1) {
        if (isSoundTag(token, "*SOUND")) {
            const uint32_t uid = io.ReadUID('\'');
            char name[kSoundNameSize];
            io.ReadDelimited(name, sizeof name, '"');
            auto entry = std::make_unique<CMsound>(name);
            // The constructor leaves the UID at 0, so it is set before the entry joins the list.
            entry->m_uidSound = uid;
            s_listSound.push_back(std::move(entry));
        } else if (isSoundTag(token, "*SOUND_LINK")) {
            // Both UIDs are read only to move past them; otherwise the next ReadString would meet
            // them where a tag is expected.
            io.ReadUID('\'');
            io.ReadUID('\'');
        } else if (isSoundTag(token, "*MUSIC")) {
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

// Searches in the same order as PlayUID, so with duplicate UIDs it stops the entry that PlayUID
// started.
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
    soundFacade()->setEffectsVolume(volume);
    s_fSoundVolume = volume;
}

void CMsound::SetMusicVolume(float volume) {
    soundFacade()->setBackgroundMusicVolume(volume);
    s_fMusicVolume = volume;
}

CMsound* CMsound::SetMusic(const char* fileName) {
    if (fileName == nullptr) {
        // Dropping the entry does not stop the track, and StopMusic does nothing without an entry,
        // so stop the music first.
        s_pMusic.reset();
        return nullptr;
    }
    if (!s_pMusic) {
        s_pMusic = std::make_unique<CMsound>(fileName);
    }
    // Replaces the name the constructor trimmed, so that preloading and playing use the same
    // string.
    s_pMusic->m_strFile = fileName;
    soundFacade()->preloadBackgroundMusic(fileName);
    if (IResourceManager* manager = soundResource()) {
        manager->Log("Music File[%s]", fileName);
    }
    return s_pMusic.get();
}

void CMsound::PlayMusic(bool loop) {
    if (s_pMusic) {
        soundFacade()->playBackgroundMusic(s_pMusic->m_strFile.c_str(), loop);
    }
}

void CMsound::PauseMusic() {
    if (s_pMusic) {
        soundFacade()->pauseBackgroundMusic();
    }
}

void CMsound::StopMusic() {
    if (s_pMusic) {
        soundFacade()->stopBackgroundMusic();
    }
}

bool CMsound::IsMusicPlaying() {
    return s_pMusic && soundFacade()->isBackgroundMusicPlaying();
}

// Resets this class's own state only; the engine's volumes and running sounds are not touched.
void CMsound::ResetForTesting() {
    s_listSound.clear();
    s_pMusic.reset();
    s_bInit = false;
    s_fSoundVolume = 1.0f;
    s_fMusicVolume = 1.0f;
}
