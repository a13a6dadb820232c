#pragma once
// Fades a long audio source's volume, pausing the source when asked at the end.

#include "engine/audio/LDLongAudioSource.h"
#include "engine/audio/LDPropertyModifier.h"

using LDLongAudioSourceFader = LDTargetPropertyModifier<LDLongAudioSource, &LDLongAudioSource::volume,
                                                        &LDLongAudioSource::setVolume, &LDLongAudioSource::pause>;
