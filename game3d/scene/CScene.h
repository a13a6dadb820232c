#pragma once
// Stand-in for the 3D world until it is built: a light and two cameras, an empty test content,
// and counters of its set-up and updates.

#include "game3d/scene/CCamera.h"
#include "game3d/scene/CLight.h"

namespace Hollo3D {

class CScene {
public:
    virtual ~CScene() = default;

    virtual void Init() { ++m_nInits; }
    virtual void Release() {}
    virtual void Update(float seconds) {
        m_camera.Update(seconds);
        m_camera2.Update(seconds);
        m_fUpdated += seconds;
    }
    virtual void DrawDebug() {}

    void BuildTestScene() {}
    CCamera* GetMainCamera() { return &m_camera; }

    CLight m_light;
    CCamera m_camera;   // the main camera
    CCamera m_camera2;  // the second camera, shown by the debug drawing
    int m_nInits = 0;
    float m_fUpdated = 0.0f;  // seconds given to Update
};

}  // namespace Hollo3D
