#pragma once
// Armatures of tests/data/studio/armature/runtime.xml, made under a director on the recording GL
// table and a manual clock. track() finds a movement's track for a bone; probes reach the state
// of a frame process and a tween.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/PoolManager.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/Tween.h"
#include "engine/studio/armature/tests/ArmatureFixture.h"
#include "platform/core/ManualClock.h"
#include "tests/support/graphics/RecordingGL.h"

#include <string>

namespace lumostudio::testing {

// A tween whose state and steps are open to the test.
class ProbeTween : public Tween {
public:
    // Not autoreleased: the test releases it.
    static ProbeTween* make(Bone* bone) {
        auto* tween = new ProbeTween();
        tween->init(bone);
        return tween;
    }

    using Tween::m_betweenDuration;
    using Tween::m_fromIndex;
    using Tween::m_loopType;
    using Tween::m_nextFrameIndex;
    using Tween::m_toIndex;
    using Tween::m_totalDuration;
    using Tween::updateFrameData;
};

class ArmatureRuntimeFixture : public ArmatureFixture {
protected:
    static constexpr const char* kRuntimeFile = "armature/runtime.xml";

    void SetUp() override {
        ArmatureFixture::SetUp();
        manager->addArmatureFileInfo(kRuntimeFile);
    }

    void TearDown() override {
        lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();  // the test's armatures go first
        if (lumo2d::Director::getExistingInstance() != nullptr) {
            lumo2d::Director::getExistingInstance()->purgeDirector();
        }
        ArmatureFixture::TearDown();
    }

    MovementBoneData* track(const std::string& animation, const std::string& movement, const std::string& bone) {
        AnimationData* data = manager->getAnimationData(animation);
        MovementData* movementData = data != nullptr ? data->getMovement(movement) : nullptr;
        return movementData != nullptr ? movementData->getMovementBoneData(bone) : nullptr;
    }

    plat::testing::ManualClock clock;
    support::RecordingGL gl;
};

}  // namespace lumostudio::testing
