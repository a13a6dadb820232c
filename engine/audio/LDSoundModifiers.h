#pragma once
// Fades of the sound engine: gain, pan and pitch of a reserved sound source, stopping the source
// when asked; the engine's master gain, stopping every sound when asked.

#include "engine/audio/LDPropertyModifier.h"
#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LDSoundSource.h"

using LDSoundSourceFader =
    LDTargetPropertyModifier<LDSoundSource, &LDSoundSource::gain, &LDSoundSource::setGain, &LDSoundSource::stop>;
using LDSoundSourcePanner =
    LDTargetPropertyModifier<LDSoundSource, &LDSoundSource::pan, &LDSoundSource::setPan, &LDSoundSource::stop>;
using LDSoundSourcePitchBender =
    LDTargetPropertyModifier<LDSoundSource, &LDSoundSource::pitch, &LDSoundSource::setPitch, &LDSoundSource::stop>;
using LDSoundEngineFader = LDTargetPropertyModifier<LDSoundEngine, &LDSoundEngine::masterGain,
                                                    &LDSoundEngine::setMasterGain, &LDSoundEngine::stopAllSounds>;
