/*
 * Makes the test scene's textures, geometries and wave normal map. The geometries take their
 * texture from the back of the shared texture cache, so the textures have to be loaded before
 * them. The wave map is computed from a height formula and goes to the caller without entering a
 * cache here.
 */
#include "game3d/scene/TestContent.h"

#include "game3d/core/CGeom.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/GeomBuilders.h"
#include "game3d/core/LoadTextureCached.h"
#include "game3d/core/TextureDescription.h"
#include "game3d/core/Vectormath.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace Hollo3D {

void LoadTestTextures() {
    LoadTextureCached("data_test/land.pvr", true, false);
    LoadTextureCached("data_test/test/Grasshopper.png", true, false);
}

int CreateTestGeometries() {
    // An empty cache gives null, and the geometries are then built without a texture.
    CTexture* texture = TextureCache().empty() ? nullptr : static_cast<CTexture*>(TextureCache().back());
    if (texture != nullptr && texture->m_bCubeMap) {
        texture = nullptr;
    }
    CGeom* const geometries[] = {
        CreateAxisXYZ(10.0f),
        CreateBox(0xFF6666FF, 1.0f, 1.2f, 1.4f),
        CreateSphere(15, 8, 0xFF66FFFF, 0.6f, 0.6f),
        CreateBox(0xFFFF6666, 1.0f, 0.8f, 0.6f),
        CreateSphere(10, 12, 0xFF808080, 0.5f, 0.9f),
        CreateCylinder(10, 2, 0xFFFFFF66, 0.3f, 0.5f, 1.0f),
        CreateBox(0xFF66EE66, 0.8f, 0.5f, 1.8f),
    };
    for (CGeom* geometry : geometries) {
        if (texture != nullptr && (geometry->m_nAttributes & CGeom::kTexCoord) != 0) {
            texture->AttachTo(geometry->m_Material.m_pTexture[0]);
        }
        GeomCache().push_back(geometry);
        geometry->UploadVBO();
    }
    return static_cast<int>(std::size(geometries));
}

CTexture* CreateWaveNormalTexture() {
    // Height h = a sin(2 pi 2u) + a sin(2 pi 3v) with u, v in texels over the side: whole periods,
    // so the map tiles. The normal is (-dh/dx, -dh/dy, 1), normalised.
    constexpr float kAmplitude = 0.8f;
    // The angle one texel covers in a single wave. At x = 64 the doubled angle is 4 pi, the same
    // phase as x = 0, so the edges meet.
    constexpr float kStep = 2.0f * std::numbers::pi_v<float> / static_cast<float>(kWaveSize);
    TextureDescription description;
    if (!description.Create(kWaveSize, kWaveSize, 4)) {
        return nullptr;
    }
    uint8_t* texel = description.m_pPixels;
    for (int y = 0; y < kWaveSize; ++y) {
        for (int x = 0; x < kWaveSize; ++x) {
            // The slope of the height per texel, at most 0.8 * 2 * 2 pi / 64 = 0.157 here and
            // 0.236 for dy, which keeps the normals close to +z.
            const float dx = kAmplitude * 2.0f * kStep * std::cos(2.0f * kStep * static_cast<float>(x));
            const float dy = kAmplitude * 3.0f * kStep * std::cos(3.0f * kStep * static_cast<float>(y));
            const Vector3 normal = normalize(Vector3(-dx, -dy, 1.0f));
            // Maps -1..1 to 0..255. Texel (0, 0) has slopes 0.157 and 0.236, so its normal
            // (-0.151, -0.227, 0.962) is stored as 108, 99, 250.
            for (int c = 0; c < 3; ++c) {
                *texel++ = static_cast<uint8_t>(std::lround((normal[c] + 1.0f) * 127.5f));
            }
            *texel++ = 255;
        }
    }
    auto* texture = new CTexture();
    texture->CreateFromDescription(description, false, false);
    return texture;
}

}  // namespace Hollo3D
