#pragma once
// The game's sounds: short effects played by four-character UID from the sound list, and one
// background music track, both through the 2D engine's audio facade. An entry keeps its file name
// relative to the resource root and the facade's id of the effect it last started. The list, the
// music entry and the remembered volumes are process-wide; entries stay until the program ends.
// Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Hollo3D {
class CIObasic;
}

class CMsound {
public:
    // An entry with UID 0 and no playing id, for the file under the engine's current directory.
    explicit CMsound(const char* fileName);
    virtual ~CMsound() = default;
    CMsound(const CMsound&) = delete;
    CMsound& operator=(const CMsound&) = delete;

    virtual bool IsMusic() { return false; }
    // Starts the file as an effect (pitch 1, pan 0, gain 1) and keeps the new id.
    virtual void Play(bool loop);
    // Pause and Stop act only on an entry that has a playing id.
    virtual void Pause();
    virtual void Stop();

    // True when this call initialised the module (and made the audio facade).
    static bool Init();
    // Stops the music and every effect; the list stays.
    static void Shutdown();
    // Appends the entries of a sound list read from a plain file (the pack is not used); returns
    // how many were added, 0 before Init.
    static int LoadList(const char* listPath, const char* packPath);
    // The first entry with the UID plays; none, no sound.
    static void PlayUID(uint32_t uid, bool loop);
    // UID 0 stops every entry; otherwise the first entry with the UID.
    static void StopUID(uint32_t uid);
    static void SetSoundVolume(float volume);
    static void SetMusicVolume(float volume);
    // With a name: the music entry (made when missing) takes it unchanged and preloads it. With
    // null: the music entry goes; returns null.
    static CMsound* SetMusic(const char* fileName);
    // The music calls do nothing while there is no music entry.
    static void PlayMusic(bool loop);
    static void PauseMusic();
    static void StopMusic();
    static bool IsMusicPlaying();

    static const std::vector<std::unique_ptr<CMsound>>& GetList() { return s_listSound; }
    // Empties the list, drops the music entry, clears the mark and puts the volumes back to 1.
    static void ResetForTesting();

    uint32_t m_uidSound = 0;  // four characters, the first in the low byte
    std::string m_strFile;
    uint32_t m_idPlaying = 0;  // 0 until an effect was started

private:
    static void ReadList(Hollo3D::CIObasic& io);

    static inline std::vector<std::unique_ptr<CMsound>> s_listSound;
    static inline bool s_bInit = false;
    static inline std::unique_ptr<CMsound> s_pMusic;
    static inline float s_fSoundVolume = 1.0f;
    static inline float s_fMusicVolume = 1.0f;
};
