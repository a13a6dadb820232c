// The game's sound list read from a file: "*SOUND", "*SOUND_LINK" and "*MUSIC" entries with their
// quoted identifiers and names, comments and unknown tokens; the list emptied after each input.

#include "fuzz/FuzzFile.h"
#include "game/CMsound.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card needed: nothing is played
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMsound::Init();
    const std::string file = fuzzfile::write(data, size, ".txt");
    (void)CMsound::LoadList(file.c_str(), "data_lumo/pack/sound.tar");
    CMsound::ResetForTesting();
    return 0;
}
