#pragma once
// Sound files to whole blocks of PCM for OpenAL buffers. Each reader returns a malloc'd block (the
// caller frees it) with its size in bytes, its OpenAL format and its sample rate, or null with the
// outputs untouched.
//
// WAV files (and files without an extension) are read as stored: unsigned 8-bit or little-endian
// 16-bit PCM, mono or stereo, and nothing else. Every other file is decoded and converted to 16-bit
// PCM at its own rate and channel count; more than two channels are refused.

#include "platform/foundation/URL.h"

#include <cstdint>

void* LDGetOpenALAudioData(const plat::URL& inFileURL, uint32_t* outDataSize, int32_t* outDataFormat,
                           int32_t* outSampleRate);
void* CDloadWaveAudioData(const plat::URL& inFileURL, uint32_t* outDataSize, int32_t* outDataFormat,
                          int32_t* outSampleRate);
void* CDloadCafAudioData(const plat::URL& inFileURL, uint32_t* outDataSize, int32_t* outDataFormat,
                         int32_t* outSampleRate);
