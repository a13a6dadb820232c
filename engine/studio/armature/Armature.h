#pragma once
// The node that shows one skeletal animation: built by name from the armature data registry, one
// bone per bone record (parents first, in the record's order), and one animation player. Every
// update runs the player, then composes the bones from the top ones down. The armature draws its
// bones' displays itself, all under its own model-view matrix; bones are never visited. An unknown
// name fails (create gives null); a bone whose parent is unknown, or part of a parent cycle, is a
// top-level bone. Main thread only.

#include "engine/2d/Node.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vector.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/OrderedRefMap.h"
#include "engine/studio/armature/SkinBatcher.h"

#include <string>

namespace lumostudio {

class ArmatureAnimation;
class ArmatureData;

class Armature : public lumo2d::Node, public lumo2d::BlendProtocol {
public:
    static constexpr const char* kNewArmatureName = "new_armature";

    // Autoreleased, or null when the registry has no armature of that name.
    static Armature* create();
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);
    ~Armature() override;

    bool init() override { return init(""); }
    // The empty name builds an armature without bones and registers its empty records under
    // "new_armature".
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);
    // A bone whose parent name is empty or unknown is a top-level bone.
    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const { return m_boneDic.at(name); }
    // An empty parent name only detaches the bone; it then belongs to no top-level list. The bone
    // itself or one of its descendants is refused (logged; nothing changes).
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    // Without recursion the bone's children lose their parent bone and stay in the table. The
    // bone's particle displays leave the armature's space.
    virtual void removeBone(Bone* bone, bool recursion);
    void setBlendFunc(const lumo2d::BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    const lumo2d::BlendFunc& getBlendFunc() const override { return m_blendFunc; }
    // Re-centres the node on its bounding box.
    virtual void updateOffsetPoint();
    // Keeps a reference to the player and binds every bone's tween to it; the previous player is
    // released once the current frame is over.
    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return m_animation; }
    virtual bool getArmatureTransformDirty() const { return m_armatureTransformDirty; }
    virtual void drawContour();
    virtual void setArmatureData(ArmatureData* armatureData) { m_armatureData = armatureData; }
    virtual ArmatureData* getArmatureData() const { return m_armatureData; }
    // Every bone takes the new armature parent bone.
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return m_parentBone; }
    virtual void setVersion(float version) { m_version = version; }
    virtual float getVersion() const { return m_version; }
    virtual void setBatchNode(lumo2d::Node* batchNode) { m_batchNode = batchNode; }
    virtual lumo2d::Node* getBatchNode() const { return m_batchNode; }

    const OrderedRefMap<Bone*>& getBoneDic() const { return m_boneDic; }
    // The bone of that name, made (after its ancestors) when it does not exist yet; null for a name
    // the armature record lacks.
    Bone* createBone(const std::string& boneName);

    // Equal within FLT_EPSILON changes nothing.
    void setAnchorPoint(const lumo2d::Vec2& point) override;
    // Without the offset point.
    const lumo2d::Vec2& getAnchorPointInPoints() const override { return m_realAnchorPointInPoints; }
    void onEnter() override;
    void onExit() override;
    void draw(lumo2d::Renderer* renderer, const lumo2d::Mat4& transform, uint32_t flags) override;
    void visit(lumo2d::Renderer* renderer, const lumo2d::Mat4& parentTransform, uint32_t parentFlags) override;
    using lumo2d::Node::draw;
    using lumo2d::Node::visit;
    lumo2d::Rect getBoundingBox() const override;
    void update(float dt) override;
    const lumo2d::Mat4& getNodeToParentTransform() const override;

protected:
    Armature() = default;

private:
    Bone* createBone(const std::string& boneName, int depth);

    ArmatureData* m_armatureData = nullptr;  // the registry's
    lumo2d::Node* m_batchNode = nullptr;
    Bone* m_parentBone = nullptr;
    float m_version = 0.0f;
    mutable bool m_armatureTransformDirty = true;
    OrderedRefMap<Bone*> m_boneDic;
    lumo2d::Vector<Bone*> m_topBoneList;
    lumo2d::BlendFunc m_blendFunc = lumo2d::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    lumo2d::Vec2 m_offsetPoint;
    lumo2d::Vec2 m_realAnchorPointInPoints;
    ArmatureAnimation* m_animation = nullptr;  // owned
    SkinBatcher m_skinBatcher;                 // the skins' quad commands of the last draw
};

}  // namespace lumostudio
