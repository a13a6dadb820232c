/*
 * Creates the shared cache on first request and releases it on demand; a request after that makes
 * a new, empty one.
 */
#include "engine/2d/AnimationCache.h"

namespace lumo2d {

namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

}  // namespace

AnimationCache* AnimationCache::getInstance() {
    if (s_sharedAnimationCache == nullptr) {
        s_sharedAnimationCache = new AnimationCache();
    }
    return s_sharedAnimationCache;
}

void AnimationCache::destroyInstance() {
    AnimationCache* cache = s_sharedAnimationCache;
    // Cleared before the release, so code run by the destruction cannot be handed the dying cache.
    s_sharedAnimationCache = nullptr;
    if (cache != nullptr) {
        cache->release();
    }
}

}  // namespace lumo2d
