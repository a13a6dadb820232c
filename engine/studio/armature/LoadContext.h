#pragma once
// What the readers of one armature file share while they read it.

#include <string>

namespace lumostudio {

// Data versions of JSON and binary files at which their layout changed.
inline constexpr float kDataVersionFrameIndex = 0.3f;     // frames carry their start instead of their length
inline constexpr float kDataVersionRotationRange = 1.0f;  // skews no longer need unwrapping
inline constexpr float kDataVersionColor = 1.1f;          // colours are objects

struct LoadContext {
    std::string filename;       // the path as the caller named it: the registry files records under it
    std::string baseDirectory;  // that path up to its last "/", empty without one
    float contentScale = 1.0f;  // JSON and binary files: multiplies positions
    float toolVersion = 0.0f;   // XML files: the root's "version"; from 2.0 on, names carry "lumo2d_"
    float dataVersion = 0.1f;   // JSON and binary files: the version of the last armature read
};

}  // namespace lumostudio
