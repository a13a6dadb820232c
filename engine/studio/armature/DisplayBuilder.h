#pragma once
// Builds the render node of a bone's display record (a skin, a nested armature or a particle
// system) and refreshes the bone's current display whenever the bone updates. A display that cannot
// be built (a frame the sprite-frame cache lacks, an unknown armature, a particle file that does
// not load) leaves its entry without a node, so showing it shows nothing.

#include <string>

namespace lumo2d {
class ParticleSystemQuad;
}

namespace lumostudio {

class Bone;
class DecorativeDisplay;
class Skin;

class DisplayBuilder {
public:
    DisplayBuilder() = delete;

    static void createDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // Anchor point and collision contours from the sub-texture record of the display name.
    static void initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                  Skin* skin);
    static void createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // With dirty, the display (and its contours) follow the bone's and the armature's transform.
    static void updateDisplay(Bone* bone, float dt, bool dirty);
    // Position and scale of the bone, not its rotation; advances the system by dt.
    static void updateParticleDisplay(Bone* bone, lumo2d::ParticleSystemQuad* particles, float dt);
};

}  // namespace lumostudio
