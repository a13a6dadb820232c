#pragma once
// Builds and refreshes bone displays. No display is built yet, so a refresh has nothing to do.

namespace lumostudio {

class Bone;

class DisplayBuilder {
public:
    DisplayBuilder() = delete;

    static void updateDisplay(Bone* bone, float dt, bool dirty) {
        (void)bone;
        (void)dt;
        (void)dirty;
    }
};

}  // namespace lumostudio
