// Armatures and bones built from runtime.xml: one table of what an armature built, re-linked or
// composed must show, the faulty files and removals, and a three-bone chain posed at scripted times
// against the same chain composed here with glm.

#include "engine/2d/Node.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/MovementBoneData.h"
#include "engine/studio/armature/tests/ArmatureRuntimeFixture.h"

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

// Public, unlike the test bodies, because the table rows are free lambdas that get the fixture by
// reference and can only reach its public members. One fixture object serves the whole table, so a
// row must not count on anything an earlier row left behind.
class ArmatureRuntime : public testing::ArmatureRuntimeFixture {
public:
    // A negative version leaves the record as the file gave it. Otherwise the version is written
    // into the registered record itself before the armature is made, so the name must already be
    // registered. The value stays there for later make() calls in the same row.
    Armature* make(const std::string& name, float version = -1) {
        if (version >= 0) {
            manager->getArmatureData(name)->version = version;
        }
        Armature* armature = Armature::create(name);
        EXPECT_NE(armature, nullptr) << name;
        return armature;
    }
    // The inherited manager, opened to the row lambdas, which edit rest poses in its records
    // before they make an armature.
    ArmatureDataManager* registry() const { return manager; }
};

// Packs both directions of a parent link into one number: how often the child is in the parent's
// list, plus 10 if the child points back. 11 is a sound link and 0 is none; 1 or 10 is a link
// known to one side only, and 12 is a child listed twice.
float isChildOf(Bone* child, Bone* parent) {
    const auto& list = parent->getChildren();
    const auto found = std::count(list.begin(), list.end(), child);
    return static_cast<float>(found) + (child->getParentBone() == parent ? 10.0f : 0.0f);
}

// A plain node of the given size at a position, made the bone's current display.
lumo2d::Node* showNode(Bone* bone, lumo2d::Vec2 position, lumo2d::Size size) {
    lumo2d::Node* node = lumo2d::Node::create();
    node->setContentSize(size);
    node->setPosition(position);
    DecorativeDisplay* display = DecorativeDisplay::create();
    display->setDisplay(node);
    bone->getDisplayManager()->setCurrentDecorativeDisplay(display);
    return node;
}

// One row of the table. Results are flattened to floats so that names, flags, counts and positions
// can share one comparison; yes/no facts become 1 or 0. The values in expected must stand in the
// order in which actual pushes them.
struct ArmatureCase {
    const char* what;
    std::function<std::vector<float>(ArmatureRuntime&)> actual;
    std::vector<float> expected;
};

// Each row makes its own armatures and may freely change the registered records, since the runner
// reloads the file after every row. A failing value is reported by its index, so keep the two
// lists of a row in step when adding to one.
const ArmatureCase kArmatureCases[] = {
    {"create(\"\") makes new_armature without bones, registered, with its blend and cascading",
     [](ArmatureRuntime& t) {
         Armature* a = Armature::create("");
         return std::vector<float>{a->getName() == "new_armature" ? 1.0f : 0.0f,
                                   float(a->getBoneDic().size()),
                                   float(a->getChildrenCount()),
                                   t.registry()->getArmatureData("new_armature") == a->getArmatureData() ? 1.0f : 0.0f,
                                   float(a->getBlendFunc().src),
                                   float(a->getBlendFunc().dst),
                                   a->isCascadeColorEnabled() ? 1.0f : 0.0f,
                                   a->isCascadeOpacityEnabled() ? 1.0f : 0.0f};
     },
     {1, 0, 0, 1, 0x0302, 0x0303, 1, 1}},
    {"a bone listed before its parent comes after it, once; an unknown parent makes a top bone",
     [](ArmatureRuntime& t) {
         Armature* a = t.make("chain");
         std::vector<float> seen;
         // Takes the first letter of each name in the table's own iteration order, so the expected
         // 'r', 'm', 't', 's' checks that every parent comes before its child.
         for (const auto& entry : a->getBoneDic()) {
             seen.push_back(float(entry.first[0]));
         }
         // All four bones count as child nodes of the armature, including mid and tip, which also
         // hang below another bone.
         seen.push_back(float(a->getChildrenCount()));
         seen.push_back(isChildOf(a->getBone("mid"), a->getBone("root")));
         seen.push_back(isChildOf(a->getBone("tip"), a->getBone("mid")));
         seen.push_back(a->getBone("stray")->getParentBone() == nullptr ? 1.0f : 0.0f);
         return seen;
     },
     {'r', 'm', 't', 's', 4, 11, 11, 1}},
    {"changeBoneParent with an empty name detaches: the bone is no longer updated",
     [](ArmatureRuntime& t) {
         Armature* a = t.make("chain");
         Bone* tip = a->getBone("tip");
         Bone* mid = a->getBone("mid");
         a->changeBoneParent(tip, "");
         // Both flags are set by hand before the update. An update clears the flag of a bone it
         // reaches, so mid ends clean while tip, now cut off, is still dirty.
         tip->setTransformDirty(true);
         mid->setTransformDirty(true);
         a->update(0);
         return std::vector<float>{isChildOf(tip, mid), tip->isTransformDirty() ? 1.0f : 0.0f,
                                   mid->isTransformDirty() ? 1.0f : 0.0f};
     },
     {0, 1, 0}},
    {"changeBoneParent to the bone itself or a descendant is refused and logged",
     [](ArmatureRuntime& t) {
         Armature* a = t.make("chain");
         Bone* root = a->getBone("root");
         Bone* mid = a->getBone("mid");
         Bone* tip = a->getBone("tip");
         ::testing::internal::CaptureStdout();
         a->changeBoneParent(root, "tip");
         a->changeBoneParent(mid, "mid");
         // The refusals are counted by line breaks, so each one must log exactly one line; more
         // output from changeBoneParent would change the 2.
         const std::string log = ::testing::internal::GetCapturedStdout();
         root->setTransformDirty(true);
         a->update(0);
         // The links are recorded before the removal below, which takes the chain apart.
         std::vector<float> seen{root->getParentBone() == nullptr ? 1.0f : 0.0f, isChildOf(mid, root),
                                 isChildOf(tip, mid), float(std::count(log.begin(), log.end(), '\n'))};
         a->removeBone(root, true);  // walks the children: a cycle would never end
         return seen;
     },
     {1, 11, 11, 2}},
    {"an equal anchor point marks nothing dirty, another one does",
     [](ArmatureRuntime& t) {
         Armature* a = t.make("single");
         a->setAnchorPoint({0.25f, 0.5f});
         // Fetching the transform and then updating settles the armature after the first anchor
         // change, so that a dirty flag seen later can only come from the next setAnchorPoint.
         a->getNodeToParentTransform();
         a->update(0);
         // Floats just above 0.5 lie about 6e-8 apart, so adding 1e-8 rounds back to 0.5f and the
         // same anchor is passed again.
         a->setAnchorPoint({0.25f, 0.5f + 1e-8f});
         a->getNodeToParentTransform();
         const bool equalMarks = a->getArmatureTransformDirty();
         a->setAnchorPoint({0.5f, 0.5f});
         a->getNodeToParentTransform();
         return std::vector<float>{equalMarks ? 1.0f : 0.0f, a->getArmatureTransformDirty() ? 1.0f : 0.0f};
     },
     {0, 1}},
    {"a zero bounding box keeps the anchor; a display's box re-centres the node",
     [](ArmatureRuntime& t) {
         Armature* a = t.make("single");
         a->setAnchorPoint({0.3f, 0.7f});
         // No display is shown yet, so the box is empty: the width stays 0 and the anchor keeps
         // its 0.3 and 0.7, where a division by the size would have no result.
         a->updateOffsetPoint();
         std::vector<float> seen{a->getAnchorPoint().x, a->getAnchorPoint().y, a->getContentSize().width};
         // The box runs from (-5, -3) and is 20 by 10. The origin therefore lies 5 and 3 points
         // inside it, which gives the anchor 5 / 20 = 0.25 and 3 / 10 = 0.3.
         showNode(a->getBone("bone"), {-5, -3}, {20, 10});
         a->updateOffsetPoint();
         seen.insert(seen.end(), {a->getContentSize().width, a->getContentSize().height, a->getAnchorPoint().x,
                                  a->getAnchorPoint().y, a->getAnchorPointInPoints().x, a->getAnchorPointInPoints().y});
         return seen;
     },
     {0.3f, 0.7f, 0, 20, 10, 0.25f, 0.3f, 5, 3}},
    {"version 0.3 adds the rest pose, 0.29 does not",
     [](ArmatureRuntime& t) {
         // The rest pose is changed in the shared record before either armature is made, so both
         // versions start from x = 5 and only the version decides: 5 + 2 = 7 against 2 alone.
         t.registry()->getArmatureData("single")->getBoneData("bone")->x = 5;
         std::vector<float> xs;
         for (float version : {0.3f, 0.29f}) {
             Bone* bone = t.make("single", version)->getBone("bone");
             bone->getTweenData()->x = 2;
             // The tween data is written field by field, which tells the bone nothing, so it has
             // to be marked dirty for the update to compose it.
             bone->setTransformDirty(true);
             bone->getArmature()->update(0);
             xs.push_back(bone->getWorldInfo()->x);
         }
         return xs;
     },
     {7, 2}},
    {"a bone made dirty again without a tween write stays at tween plus rest pose",
     [](ArmatureRuntime& t) {
         t.registry()->getArmatureData("single")->getBoneData("bone")->x = 5;
         Bone* bone = t.make("single", 0.3f)->getBone("bone");
         bone->getTweenData()->x = 2;
         std::vector<float> seen;
         // Three passes over the same tween value catch a rest pose that is added into the tween
         // data in place: that would give 7, 12, 17. The tween's own x and scaleX are read
         // afterwards to show that they are still 2 and 1.
         for (int i = 0; i < 3; ++i) {
             bone->setTransformDirty(true);
             bone->getArmature()->update(0);
             seen.push_back(bone->getWorldInfo()->x);
         }
         seen.push_back(bone->getTweenData()->x);
         seen.push_back(bone->getTweenData()->scaleX);
         return seen;
     },
     {7, 7, 7, 2, 1}},
    {"setAnimation binds every tween to the new player and releases the previous one once",
     [](ArmatureRuntime& t) {
         Armature* a = t.make("chain");
         // Keeps the armature alive through the pool clear below, which would otherwise drop it
         // along with the other autoreleased objects.
         a->retain();
         ArmatureAnimation* previous = a->getAnimation();
         previous->retain();  // watched
         ArmatureAnimation* player = ArmatureAnimation::create(a);
         player->setAnimationData(previous->getAnimationData());
         a->setAnimation(player);
         // Autoreleased references must be gone before the counts mean anything. What is left is
         // one reference on the old player, held by this row, and one on the new player, held by
         // the armature. A missing release would leave 2 on the old one, and a second release
         // would use up the reference held here.
         lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
         float bound = 0;
         for (const auto& entry : a->getBoneDic()) {
             bound += entry.second->getTween()->getAnimation() == player ? 1.0f : 0.0f;
         }
         std::vector<float> seen{bound, float(a->getBoneDic().size()), a->getAnimation() == player ? 1.0f : 0.0f,
                                 float(previous->getReferenceCount()), float(player->getReferenceCount())};
         // Plays and steps a movement after the swap, so that the tweens really run with the new
         // player while the old one is still held. The two releases then balance the retains
         // above.
         a->getAnimation()->play("swing");
         a->update(1.0f / 60);
         previous->release();
         a->release();
         return seen;
     },
     {4, 4, 1, 1, 1}},
    {"key-frame z-order 5 gives 5 at version 0.2 and 2 + 5 at 0.3",
     [](ArmatureRuntime& t) {
         std::vector<float> zs;
         for (float version : {0.2f, 0.3f}) {
             Bone* bone = t.make("single", version)->getBone("bone");
             bone->getTweenData()->zOrder = 5;
             // Called directly, because no update pass runs in this row; it carries the tween's
             // z-order over to the node. With the bone's own z-order of 2 the results are 5 and 2
             // + 5 = 7.
             bone->updateZOrder();
             zs.push_back(float(bone->getLocalZOrder()));
         }
         return zs;
     },
     {5, 7}},
    {"an equal local z-order does not reorder",
     [](ArmatureRuntime& t) {
         Bone* bone = t.make("single")->getBone("bone");
         // The order of arrival serves as the witness: it changes when the node is really
         // reordered, so an unchanged number shows that setting the same z-order did nothing.
         const int arrival = bone->getOrderOfArrival();
         bone->setLocalZOrder(bone->getLocalZOrder());
         const bool equalMoved = bone->getOrderOfArrival() != arrival;
         bone->setLocalZOrder(bone->getLocalZOrder() + 1);
         return std::vector<float>{equalMoved ? 1.0f : 0.0f, bone->getOrderOfArrival() != arrival ? 1.0f : 0.0f};
     },
     {0, 1}},
    {"tween red 128 under armature colour 128 gives 64; the other channels 128",
     [](ArmatureRuntime& t) {
         Armature* a = t.make("single");
         Bone* bone = a->getBone("bone");
         lumo2d::Node* display = showNode(bone, {0, 0}, {1, 1});
         bone->getTweenData()->r = 128;
         bone->setColor(lumo2d::Color3B(10, 10, 10));  // a bone's own colour never counts
         // No update pass follows, so the colour has to reach the display through the colour calls
         // alone. Red gives 128 * 128 / 255 = 64 after rounding down; green and blue keep the
         // tween's 255 and give 128. Had the bone's 10 counted, all three would be far darker.
         a->setColor(lumo2d::Color3B(128, 128, 128));
         return std::vector<float>{float(display->getColor().r), float(display->getColor().g),
                                   float(display->getColor().b)};
     },
     {64, 128, 128}},
    {"a nested armature's bone composes its parent bone and the armature, when that bone is dirty",
     [](ArmatureRuntime& t) {
         Bone* outerBone = t.make("single")->getBone("bone");
         outerBone->setPosition(30, 5);
         outerBone->setTransformDirty(true);
         // Composes the outer bone first, since the nested bone builds on its finished matrix.
         outerBone->getArmature()->update(0);
         Armature* inner = Armature::create("single", outerBone);
         inner->setPosition(3, 4);
         Bone* bone = inner->getBone("bone");
         bone->setPosition(2, 1);
         bone->setTransformDirty(true);
         inner->update(0);
         // Elements 12 and 13 are the translation: x is 30 + 3 + 2 = 35 and y is 5 + 4 + 1 = 10,
         // from outer bone, inner armature and inner bone.
         std::vector<float> seen{bone->getNodeToArmatureTransform().m[12], bone->getNodeToArmatureTransform().m[13]};
         outerBone->setPosition(50, 5);
         outerBone->setTransformDirty(true);
         // The outer update clears the outer bone's flag, so the inner update that follows finds
         // its parent clean and keeps the old 35, although the outer bone now stands at 50.
         outerBone->getArmature()->update(0);
         inner->update(0);
         seen.push_back(bone->getNodeToArmatureTransform().m[12]);
         // With the flag set again and no outer update in between, the inner update sees a dirty
         // parent and composes anew: 50 + 3 + 2 = 55.
         outerBone->setTransformDirty(true);
         inner->update(0);
         seen.push_back(bone->getNodeToArmatureTransform().m[12]);
         return seen;
     },
     {35, 10, 35, 55}},
    {"an unknown name gives null",
     [](ArmatureRuntime&) { return std::vector<float>{Armature::create("nobody") == nullptr ? 1.0f : 0.0f}; },
     {1}},
    {"parents in a cycle: each bone made once, the cycle broken at the top",
     [](ArmatureRuntime& t) {
         Armature* a = t.make("cycle");
         // The update has to come to an end, which it would not if the two bones were still each
         // other's parent.
         a->update(0);
         Bone* first = a->getBone("a");
         Bone* second = a->getBone("b");
         // Exactly one of the two must be without a parent. Which one is left open, as that
         // depends on where the cycle is cut.
         const bool oneOnTop = (first->getParentBone() == nullptr) != (second->getParentBone() == nullptr);
         return std::vector<float>{float(a->getBoneDic().size()), float(a->getChildrenCount()), oneOnTop ? 1.0f : 0.0f,
                                   a->getBone("self")->getParentBone() == nullptr ? 1.0f : 0.0f,
                                   isChildOf(a->getBone("leaf"), first)};
     },
     {4, 4, 1, 1, 11}},
    {"an animation without movements, or none at all, leaves the bones unposed",
     [](ArmatureRuntime& t) {
         std::vector<float> seen;
         for (const char* name : {"still", "unanimated"}) {
             Armature* a = t.make(name);
             seen.push_back(float(a->getBoneDic().size()));
             seen.push_back(a->getBone("bone")->getTweenData()->x);
         }
         return seen;
     },
     {1, 0, 1, 0}},
    {"removing a parent bone clears its children's parent; they stay in the table",
     [](ArmatureRuntime& t) {
         std::vector<float> seen;
         // Both values of recursion must give the same four results: tip loses its parent but
         // keeps its place in the table, mid is gone, and three child nodes remain.
         for (bool recursion : {false, true}) {
             Armature* a = t.make("chain");
             Bone* tip = a->getBone("tip");
             a->removeBone(a->getBone("mid"), recursion);
             a->update(0);
             seen.push_back(tip->getParentBone() == nullptr ? 1.0f : 0.0f);
             seen.push_back(a->getBone("tip") == tip ? 1.0f : 0.0f);
             seen.push_back(a->getBone("mid") == nullptr ? 1.0f : 0.0f);
             seen.push_back(float(a->getChildrenCount()));
         }
         return seen;
     },
     {1, 1, 1, 3, 1, 1, 1, 3}},
};

TEST_F(ArmatureRuntime, BuildsLinksAndComposesBones) {
    for (const ArmatureCase& c : kArmatureCases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> actual = c.actual(*this);
        // Fatal, because the loop below indexes both lists by the length of one. It ends the whole
        // test, so the rows after a wrongly sized one do not run.
        ASSERT_EQ(actual.size(), c.expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i], c.expected[i], 1e-5f) << "value " << i;
        }
        // Fresh armatures and records for the next row.
        lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();
        // Rows write into the records, such as a rest x of 5 or another version, and without this
        // reload the next row would start from them. The pool is cleared first so that the row's
        // armatures are let go before their records.
        manager->removeArmatureFileInfo(kRuntimeFile);
        manager->addArmatureFileInfo(kRuntimeFile);
    }
}

// The composition written out with glm: the world info of a bone, and its matrix.
struct GlmPose {
    // In doubles, so that rounding in the expected values stays well below the tolerance. Skews
    // are in radians. composedPose() fills the fields by position, so their order matters.
    double x, y, skewX, skewY, scaleX, scaleY;
};

// glm indexes by column, then row. The x axis turns with skewY and the y axis with skewX, so a
// plain rotation has skews of opposite sign: skewY = pi/2 with skewX = -pi/2 gives the columns (0,
// 1) and (-1, 0).
glm::dmat4 glmMatrixOf(const GlmPose& w) {
    glm::dmat4 m(1.0);
    m[0][0] = w.scaleX * std::cos(w.skewY);
    m[0][1] = w.scaleX * std::sin(w.skewY);
    m[1][0] = w.scaleY * std::sin(w.skewX);
    m[1][1] = w.scaleY * std::cos(w.skewX);
    m[3][0] = w.x;
    m[3][1] = w.y;
    return m;
}

// World info of a bone at progress p between its track's first two frames, under its parent's.
GlmPose composedPose(MovementBoneData* track, float p, const lumo2d::Node& node, const GlmPose* parent,
                     const glm::dmat4* parentMatrix) {
    const FrameData& a = *track->getFrameData(0);
    const FrameData& b = *track->getFrameData(1);
    // Interpolates in float and widens only the result.
    const auto lerp = [p](float from, float to) { return double(from + p * (to - from)); };
    // The node's own values come on top of the tween: positions and skews add, scales multiply.
    // The rotation enters the two skews with opposite signs, which is what makes it a rotation.
    GlmPose w{lerp(a.x, b.x) + node.getPositionX(),
              lerp(a.y, b.y) + node.getPositionY(),
              lerp(a.skewX, b.skewX) + node.getSkewX() + node.getRotationSkewX(),
              lerp(a.skewY, b.skewY) + node.getSkewY() - node.getRotationSkewY(),
              lerp(a.scaleX, b.scaleX) * node.getScaleX(),
              lerp(a.scaleY, b.scaleY) * node.getScaleY()};
    if (parent != nullptr) {
        // The fourth component is 0, so the parent's matrix only turns and scales the offset. Its
        // translation is added once, from parent->x and parent->y; with a 1 there it would count
        // twice.
        const glm::dvec4 moved = *parentMatrix * glm::dvec4(w.x, w.y, 0, 0);
        w.x = moved.x + parent->x;
        w.y = moved.y + parent->y;
        // Scales and skews are combined field by field, not read from a matrix product. Under an
        // unevenly scaled parent the two differ, so replacing this by parentMatrix * childMatrix
        // would change the expected values.
        w.scaleX *= parent->scaleX;
        w.scaleY *= parent->scaleY;
        w.skewX += parent->skewX;
        w.skewY += parent->skewY;
    }
    return w;
}

TEST_F(ArmatureRuntime, ChainPosesLikeTheFormulas) {
    Armature* armature = make("chain");
    const char* names[] = {"root", "mid", "tip"};
    Bone* root = armature->getBone("root");
    root->setPosition(5, -3);
    // An uneven scale on the top bone makes the order of turning and scaling visible all the way
    // down the chain.
    root->setScale(2, 0.5f);
    root->setRotation(0.1f);  // degrees added to radians, as stored
    armature->getBone("mid")->setSkewX(0.05f);
    armature->getBone("tip")->setScaleY(1.5f);
    for (const char* name : names) {
        // Each tween is started on its own track, without going through the armature's player, so
        // that the test alone decides how far it has run.
        armature->getBone(name)->getTween()->play(track("chain", "swing", name), 0, 10, 0, 0);
        armature->getBone(name)->getTween()->gotoAndPlay(0);
    }

    float frames = 0;
    // Uneven steps stop at frames 3, 7 and 9, so progress is 0.3, 0.7 and 0.9, all between the
    // first two key frames that composedPose() reads. Dividing by 60 turns frames into seconds.
    for (float step : {3.0f, 4.0f, 2.0f}) {
        frames += step;
        SCOPED_TRACE(::testing::Message() << "at frame " << frames);
        for (const char* name : names) {
            // All tweens move before the armature updates, because that update composes the bones
            // from what the tweens have written.
            armature->getBone(name)->getTween()->update(step / 60);
        }
        armature->update(step / 60);

        GlmPose parent{};
        glm::dmat4 parentMatrix(1.0);
        bool first = true;
        // The names run from parent to child, so parent and parentMatrix hold the result of the
        // bone before. The top bone gets a null parent and ignores their starting values.
        for (const char* name : names) {
            Bone* bone = armature->getBone(name);
            const GlmPose w = composedPose(track("chain", "swing", name), frames / 10, *bone, first ? nullptr : &parent,
                                           &parentMatrix);
            const glm::dmat4 expected = glmMatrixOf(w);
            const lumo2d::Mat4 actual = bone->getNodeToArmatureTransform();
            for (int i = 0; i < 16; ++i) {
                const double want = glm::value_ptr(expected)[i];
                // The tolerance is absolute up to 1 and relative above it: a translation of 50 may
                // be off by 5e-4.
                EXPECT_NEAR(actual.m[i], want, 1e-5 * std::max(1.0, std::abs(want))) << name << " element " << i;
            }
            // The expected pose is handed down, not the bone's actual one, so an error in a parent
            // cannot make its child's expected value wrong too.
            parent = w;
            parentMatrix = expected;
            first = false;
        }
    }
}

}  // namespace
}  // namespace lumostudio
