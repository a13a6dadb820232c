#pragma once
// The engine's EAGL view shown as a view of a plat::ui window: the window host shows its
// framebuffer (each frame the engine presents counts as a new one), touches (in view points) and typing go on to the
// EAGL view, and the EAGL view's native views go on over it. It keeps the EAGL view alive for as long as it lives.

#include "engine/platform/LMEAGLView.h"
#include "platform/ui/GLBackedView.h"

#include <memory>
#include <string>
#include <vector>

namespace lumo2d::ui {

class EngineView : public plat::ui::GLBackedView {
public:
    // Made at the frame, showing the EAGL view's framebuffer; the EAGL view's host from then on.
    static std::shared_ptr<EngineView> create(const plat::ui::Rect& frame, LMEAGLView* eaglView);

    EngineView(const plat::ui::Rect& frame, LMEAGLView* eaglView);
    ~EngineView() override;
    std::string className() const override { return "EngineView"; }

    LMEAGLView* eaglView() const { return m_eagl; }

    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void touchesBegan(const plat::ui::Touches& touches, const plat::ui::Event& event) override;
    void touchesMoved(const plat::ui::Touches& touches, const plat::ui::Event& event) override;
    void touchesEnded(const plat::ui::Touches& touches, const plat::ui::Event& event) override;
    void touchesCancelled(const plat::ui::Touches& touches, const plat::ui::Event& event) override;

private:
    std::vector<PlatformTouch> fingers(const plat::ui::Touches& touches) const;

    LMEAGLView* m_eagl;  // retained
};

}  // namespace lumo2d::ui
