#pragma once
// On a machine without sound, OpenAL Soft and ALSA each print their failed probes to standard
// error at every start. quietSound() turns both to their quiet settings unless the user asked
// for OpenAL Soft's log (ALSOFT_LOGLEVEL set): OpenAL Soft's level 0, and an ALSA error handler
// that says nothing. Call it before any thread starts (it sets the environment).

namespace plat::media {

void quietSound();

}  // namespace plat::media
