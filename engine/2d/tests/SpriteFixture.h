#pragma once
// The sprite sheet fixture behind a 480x320 window, with the sheet's frames in the sprite-frame
// cache (format 2, which knows rotation) and its renderer ready to count what a visit submits.

#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/tests/SpriteSheetFixture.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"

namespace lumo2d::testing {

class SpriteFixture : public SpriteSheetFixture {
protected:
    void SetUp() override {
        SpriteSheetFixture::SetUp();
        view = new GLView();
        view->setFrameSize(480, 320);
        director->setOpenGLView(view);
        renderer()->initGLView();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sprites/sheet-2.plist");
        sheet = textures()->addImage("sprites/sheet.png");
    }

    void TearDown() override {
        SpriteSheetFixture::TearDown();
        view->release();
    }

    Renderer* renderer() const { return director->getRenderer(); }

    // Draw calls the node's visit makes, rendered on its own.
    int64_t drawCallsOf(Node* node, uint32_t flags = 0) const {
        node->visit(renderer(), Mat4::IDENTITY, flags);
        renderer()->render();
        return renderer()->getDrawnBatches();
    }

    GLView* view = nullptr;
    Texture2D* sheet = nullptr;  // 256x256
};

}  // namespace lumo2d::testing
