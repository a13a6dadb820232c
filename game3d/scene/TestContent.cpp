#include "game3d/scene/TestContent.h"

#include "game3d/core/CGeom.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/GeomBuilders.h"
#include "game3d/core/LoadTextureCached.h"

#include <iterator>

namespace Hollo3D {

void LoadTestTextures() {
    LoadTextureCached("data_test/land.pvr", true, false);
    LoadTextureCached("data_test/test/Grasshopper.png", true, false);
}

int CreateTestGeometries() {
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

}  // namespace Hollo3D
