// The animation cache starts empty, holds what a test puts in until it goes, and comes back empty.

#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/AnimationFrame.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

#include <gtest/gtest.h>

namespace lumo2d {
namespace {

TEST(AnimationCache, IsEmptyAndComesBackEmptyAfterDestroy) {
    AnimationCache* cache = AnimationCache::getInstance();
    EXPECT_EQ(cache->getAnimation("walk"), nullptr);
    EXPECT_EQ(cache->getAnimation(""), nullptr);

    auto* spriteFrame = new SpriteFrame();
    Vector<AnimationFrame*> frames;
    frames.pushBack(AnimationFrame::create(spriteFrame));
    Animation* animation = Animation::create(frames);
    animation->retain();
    cache->addAnimationForTesting(animation, "walk");
    ASSERT_EQ(cache->getAnimation("walk"), animation);
    ASSERT_EQ(animation->getFrames().size(), 1u);
    EXPECT_EQ(animation->getFrames()[0]->getSpriteFrame(), spriteFrame);

    AnimationCache::destroyInstance();
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(animation->getReferenceCount(), 1u);  // the cache let its reference go
    animation->release();
    spriteFrame->release();
    AnimationCache::destroyInstance();
}

}  // namespace
}  // namespace lumo2d
