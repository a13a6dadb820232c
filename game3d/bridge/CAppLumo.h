#pragma once
// The 2D-engine layer that hosts the running application (CAppEngine::m_pApp): each director frame
// updates it with the director's step (the director's frame step), and each visit renders it
// straight in GL and hands the GL back in the state the 2D engine expects; a frame whose picture
// would not change is not drawn at all (Director::setFrameStep); the layer's touches, all at once, become the engine's
// touch calls in view points. Destroying the layer destroys the application. Main thread only.

#include "engine/2d/Layer.h"

namespace lumo2d {

class CAppLumo : public Layer {
public:
    static CAppLumo* create();
    ~CAppLumo() override;

    bool init() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // One engine frame when an application exists (its update only when the director's frame
    // step has not run it for this frame); with restoreState the 2D engine's program, blending,
    // viewport, scissor, depth test, culling, frame buffer and cached bindings come back.
    static void DrawFrame(bool restoreState);
    // The director's frame step: updates the application; true when the application must draw
    // this frame whatever its picture.
    static bool StepFrame();
    // Device samples at the interval reach onAcceleration.
    void EnableAccelerometer(float intervalSeconds);

    // Stores the sample as the engine-wide last acceleration.
    void onAcceleration(Acceleration* acceleration, Event* event) override;
    void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) override;
    void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) override;
    void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) override;
    void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) override;

protected:
    CAppLumo() = default;

    EventListenerAcceleration* m_pAccelListener = nullptr;  // held by the event dispatcher
};

}  // namespace lumo2d
