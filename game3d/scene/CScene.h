#pragma once
// The engine's 3D world: a light, two cameras, the model bodies it owns, an optional sky box and
// the water, updated once a frame and drawn by the render engine's scene pass. Init and
// BuildTestScene fill it with the engine's own test content. Main thread only.

#include "game3d/core/Vectormath.h"
#include "game3d/scene/CCamera.h"
#include "game3d/scene/CEffectWater.h"
#include "game3d/scene/CLight.h"

#include <cstdint>
#include <vector>

namespace Hollo3D {

class CBodyModel;
class CTexture;

class CScene {
public:
    CScene() = default;
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // Places the light and both cameras and splits the cameras' depth into cascades.
    virtual void Init();
    // Deletes the bodies, gives back the sky box and deletes every cache entry nobody holds.
    virtual void Release();
    // The cameras, the light, the light's cascades over the main camera (with shadows on), the
    // bodies in list order, then the water.
    virtual void Update(float seconds);
    virtual void DrawDebug() {}

    // The test content: its textures, the sky box (unless one is set), the water's wave normal map
    // (unless one is set), seven geometries and 19 bodies of them.
    void BuildTestScene();
    // The bodies whose flags share a bit with the mask.
    int CountBodies(uint32_t mask) const;
    CCamera* GetMainCamera() { return &m_camera; }

    CLight m_light;
    std::vector<CBodyModel*> m_vBodies;              // owned
    CCamera m_camera;                                // the main camera
    CCamera m_camera2;                               // its frustum and splits are drawn by the debug drawing
    uint8_t m_bClear = 1;                            // without a sky box: clear colour too, not only depth
    CTexture* m_pSkyBox = nullptr;                   // a cube map, one cache reference
    Vector4 m_vShadowPlane{0.0f, 0.0f, 1.0f, 0.0f};  // receives the planar shadows
    CEffectWater m_water;
};

}  // namespace Hollo3D
