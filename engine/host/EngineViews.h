#pragma once
// The director's views, or null before it has one.

#include "engine/base/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/ui/View.h"

#include <memory>

namespace lumo2d::ui {

inline GLView* engineGLView() {
    Director* director = Director::getExistingInstance();
    return director ? director->getOpenGLView() : nullptr;
}

inline LMEAGLView* engineEAGLView() {
    GLView* glView = engineGLView();
    return glView ? glView->getEAGLView() : nullptr;
}

// The view native views go on over the engine: the EAGL view's host view, else a plain view of its
// frame, made here once and kept by the EAGL view.
inline std::shared_ptr<plat::ui::View> engineHostView(LMEAGLView& eaglView) {
    if (auto view = eaglView.hostView()) {
        return view;
    }
    const Rect& frame = eaglView.frame();
    auto made =
        plat::ui::View::create(plat::ui::Rect(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height));
    eaglView.keepHostView(made);
    return made;
}

}  // namespace lumo2d::ui
