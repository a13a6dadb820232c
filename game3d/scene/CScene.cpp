/*
 * Sets up, steps and tears down the cameras, light, water and bodies. The scene owns its bodies
 * and the water's normal texture and deletes them itself, while the sky box is held through the
 * texture cache by attach and detach. Update moves the cameras and light before it fits the shadow
 * cascades, so the cascades match the view of the same step. Release can run more than once,
 * because it empties the list and clears the sky box pointer.
 */
#include "game3d/scene/CScene.h"

#include "game3d/core/CBodyModel.h"
#include "game3d/core/CFlag.h"
#include "game3d/core/CGeom.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/scene/TestContent.h"

#include <numbers>

namespace Hollo3D {

CScene::~CScene() {
    Release();
    // Release leaves this texture alone, so BuildTestScene can use it again after a Release; only
    // the destructor deletes it.
    delete m_water.m_pNormalTexture;
    m_water.m_pNormalTexture = nullptr;
}

void CScene::Init() {
    m_light.m_vPosition = Vector3(2.0f, 2.0f, 10.0f);
    m_light.m_vTarget = Vector3(2.0f, 2.0f, 0.0f);
    m_light.m_vUp = Vector3(0.0f, 1.0f, 0.0f);
    // Keeps the distance of 10 set up by the position and target above, but moves the light to
    // (-8, 2, 0).
    m_light.SetDirection(Vector3(-1.0f, 0.0f, 0.0f));
    m_light.SetNearFar(3.0f, 300.0f);
    m_light.m_vAmbient = Vector4(0.4f, 0.4f, 0.4f, 1.0f);
    m_light.m_vDiffuse = Vector4(0.6f, 0.6f, 0.6f, 1.0f);

    m_camera.SetNearFar(3.0f, 300.0f);
    m_camera.m_vPosition = Vector3(20.0f, 6.0f, 10.0f);
    m_camera.m_vTarget = Vector3(0.0f, 0.0f, 6.0f);
    m_camera.RefreshView();

    m_camera2.SetNearFar(1.0f, 30.0f);
    m_camera2.m_vPosition = Vector3(0.0f, 0.0f, 3.0f);
    m_camera2.m_vTarget = Vector3(6.0f, 0.0f, 3.0f);
    m_camera2.RefreshView();

    // SetSplits reads the near and far distances, so the depth ranges must be set before. Here it
    // gives about 1, 3.86, 10.72 and 30.
    m_camera2.SetSplits(3, 0.9f);
    m_camera.SetSplits(4, 0.9f);

    // Replaces the range of 3 to 300 set above, and must come before UpdateCascades, which builds
    // the crops on this projection.
    m_light.SetNearFar(1.0f, 30.0f);
    m_light.UpdateCascades(m_camera2);
}

void CScene::Release() {
    // The list goes empty: a later Update or pass finds no deleted body in it.
    for (CBodyModel*& body : m_vBodies) {
        // Bodies are built on geometries from the cache, so they go before the caches are
        // released.
        delete body;
        body = nullptr;
    }
    m_vBodies.clear();
    if (m_pSkyBox != nullptr) {
        m_pSkyBox->DetachCache();
        m_pSkyBox = nullptr;
        ReleaseCacheVector(TextureCache(), true);
    }
    ReleaseCaches(true);
}

void CScene::Update(float seconds) {
    m_camera.Update(seconds);
    m_camera2.Update(seconds);
    m_light.Update(seconds);
    if (m_light.m_bShadow) {
        // This sets m_camera's depth range back to its first and last split, so a new range for
        // that camera lasts only if SetSplits is called after it. Without shadows the old crops
        // stay.
        m_light.UpdateCascades(m_camera);
    }
    for (CBodyModel* body : m_vBodies) {
        body->Update(seconds);
    }
    m_water.Update(seconds);
}

int CScene::CountBodies(uint32_t mask) const {
    int count = 0;
    for (const CBodyModel* body : m_vBodies) {
        // One shared bit is enough to count a body, and a mask of 0 counts none.
        if ((body->m_nFlag & mask) != 0) {
            ++count;
        }
    }
    return count;
}

void CScene::BuildTestScene() {
    constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
    LoadTestTextures();
    if (m_pSkyBox == nullptr) {
        if (CTexture* sky = LoadTextureCached("data_test/cubemap/Sorsele_256_565.pvr", true, false)) {
            m_pSkyBox = static_cast<CTexture*>(sky->AttachCache());
        }
    }
    if (m_water.m_pNormalTexture == nullptr) {
        m_water.m_pNormalTexture = CreateWaveNormalTexture();
    }
    const size_t first = GeomCache().size();
    const int count = CreateTestGeometries();
    m_vBodies.push_back(new CBodyModel(GeomCache().front()));
    m_vBodies.back()->RefreshMatrix();
    for (int i = 1; i < count; ++i) {
        auto* geometry = static_cast<CGeom*>(GeomCache()[first + size_t(i)]);
        const bool normals = (geometry->m_nAttributes & CGeom::kNormal) != 0;
        for (int j = 0; j < 3; ++j) {
            auto* body = new CBodyModel(geometry);
            // Each geometry gets a column of three bodies: for i = 1 they stand at x = 4 and y =
            // 2, 5 and 8, with yaws of 0, 45 and 90 degrees.
            body->m_vPosition = Vector3(2.0f * float(i + 1), 2.0f + 3.0f * float(j), 0.0f);
            body->m_euler.m_fYaw = 45.0f * float(j) * kDegree;
            body->m_euler.m_fPitch = 0.0f;
            body->m_euler.m_fRoll = 20.0f * float(i) * kDegree;
            body->RefreshMatrix();
            if (normals && j == 1) {
                // Rises with i up to 0.5 for the last geometry: with a count of 10, i = 4 gives
                // 0.25.
                body->m_fReflectivity = float(i + 1) * 0.5f / float(count);
                if (body->m_fReflectivity > 0.0f) {
                    body->SetFlag(CFlag::FLAG_REFLECTIVE);
                }
            } else if (normals && j == 2) {
                body->m_vColor = Vector4(1.0f, 1.0f, 1.0f, 0.5f);
            }
            m_vBodies.push_back(body);
        }
    }
}

}  // namespace Hollo3D
