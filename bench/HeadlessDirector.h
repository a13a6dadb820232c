#pragma once
// A director running an empty scene on a headless Mesa view of the given size; ended when it goes.

#include "bench/HeadlessGL.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"

namespace bench {

struct HeadlessDirector {
    static constexpr GLuint kDepth24Stencil8 = 0x88F0;

    lumo2d::LMEAGLView* eaglView = nullptr;
    lumo2d::Director* director = nullptr;

    HeadlessDirector(float width, float height) {
        eaglView = lumo2d::LMEAGLView::viewWithFrame(lumo2d::Rect(0, 0, width, height), lumo2d::kEAGLColorFormatRGBA8,
                                                     kDepth24Stencil8);
        eaglView->layoutSubviews();
        director = lumo2d::Director::getInstance();
        director->setOpenGLView(lumo2d::GLView::createWithEAGLView(eaglView));
        director->runWithScene(lumo2d::Scene::create());
        director->mainLoop();
    }
    ~HeadlessDirector() {
        director->end();
        director->mainLoop();
    }
    HeadlessDirector(const HeadlessDirector&) = delete;
    HeadlessDirector& operator=(const HeadlessDirector&) = delete;

    void finish() const { eaglView->renderer()->context()->renderTarget().glFinish(); }
};

}  // namespace bench
