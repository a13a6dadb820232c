#pragma once
// The director's views, or null before it has one.

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"

namespace lumo2d::ui {

inline GLView* engineGLView() {
    Director* director = Director::getExistingInstance();
    return director ? director->getOpenGLView() : nullptr;
}

inline LMEAGLView* engineEAGLView() {
    GLView* glView = engineGLView();
    return glView ? glView->getEAGLView() : nullptr;
}

}  // namespace lumo2d::ui
