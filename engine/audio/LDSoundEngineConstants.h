#pragma once
// Limits, special play results and buffer states of the sound engine, and the names of the
// notifications it posts (with no object) through plat::NotificationCenter::defaultCenter().

#include <cstdint>
#include <string>

inline constexpr int CD_SOURCE_LIMIT = 32;       // most sources the engine creates
inline constexpr int CD_BUFFERS_START = 64;      // buffer table entries created at start
inline constexpr int CD_BUFFERS_INCREMENT = 16;  // step by which the buffer table grows

inline constexpr uint32_t CD_MUTE = 0xFEEDBAB;       // play refused: disabled, not loaded or silenced
inline constexpr uint32_t CD_NO_SOURCE = 0xFEEDFAC;  // play found no usable source or failed

inline constexpr int32_t CD_BS_EMPTY = 0;
inline constexpr int32_t CD_BS_LOADED = 1;
inline constexpr int32_t CD_BS_FAILED = 2;

inline constexpr float CD_DEFAULT_MIXER_RATE = 44100.0f;

// Playing failed while no OpenAL context was current.
inline const std::string kLDN_BadAlContext = "kLDN_BadAlContext";
// An asynchronous buffer load finished; posted on the loader's thread.
inline const std::string kLDN_AsynchLoadComplete = "kLDN_AsynchLoadComplete";
