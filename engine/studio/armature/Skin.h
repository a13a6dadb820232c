#pragma once
// The sprite of a bone's sprite display. Its transform is kept in the armature's space: its own
// transform (from the skin data) applied first, then the bone's. Its four corners are computed from
// it before every draw, and it submits its quad under the model-view matrix the armature loaded,
// without a visibility test: an invisible skin is collapsed to a point and still submitted.
// Anything that marks its node transform dirty makes the sprite rebuild it from its own position,
// scale and rotation until the next updateArmatureTransform. Main thread only.

#include "engine/2d/Sprite.h"
#include "engine/base/Mat4.h"
#include "engine/studio/armature/BaseData.h"

#include <string>

namespace lumostudio {

class Armature;
class Bone;

class Skin : public lumo2d::Sprite {
public:
    // An empty skin on the built-in white texture; autoreleased.
    static Skin* create();
    // Autoreleased, or null for a name the sprite-frame cache lacks.
    static Skin* createWithSpriteFrameName(const std::string& spriteFrameName);
    ~Skin() override = default;

    // The display name is the given one whether the frame is found or not.
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    bool initWithFile(const std::string& filename) override;
    using lumo2d::Sprite::initWithFile;

    virtual void setSkinData(const BaseData& skinData);
    virtual const BaseData& getSkinData() const { return m_skinData; }
    // Also takes the bone's armature, when it has one.
    virtual void setBone(Bone* bone);
    virtual Bone* getBone() const { return m_bone; }
    virtual const std::string& getDisplayName() const { return m_displayName; }

    // The node-to-parent transform becomes the bone's armature transform after the skin's own.
    void updateArmatureTransform();

    // Asks the memory for what its transform update and its drawing read and write.
    void prefetchForDraw() const;

    void updateTransform() override;
    void draw(lumo2d::Renderer* renderer, const lumo2d::Mat4& transform, uint32_t flags) override;
    using lumo2d::Sprite::draw;
    lumo2d::Mat4 getNodeToWorldTransform() const override;

protected:
    Skin() = default;

private:
    BaseData m_skinData;
    Bone* m_bone = nullptr;
    Armature* m_armature = nullptr;
    lumo2d::Mat4 m_skinTransform;
    std::string m_displayName;
};

// Whether the point (world space) falls in the sprite's content rectangle, edges included; the
// point in the sprite's space goes to outPoint.
bool isSpriteContainPoint(lumo2d::Sprite* sprite, const lumo2d::Vec2& point, lumo2d::Vec2& outPoint);

}  // namespace lumostudio
