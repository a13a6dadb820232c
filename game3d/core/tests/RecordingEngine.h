#pragma once
// The ES2 render engine on the recording GL, installed as the engine-wide one with the white
// texture, its shader files found through the bundle's "res_tavro/". Every DrawTexture2D is kept
// (texture, matrix, colour, the shape's primitive and vertices at the time) and logged among the GL calls as
// "DrawTexture2D", so a test sees it in order with the state calls around it.

#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTexture.h"
#include "game3d/io/CDirectory.h"
#include "game3d/render/CRenderEngineES2.h"
#include "game3d/ui/CShape.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/graphics/RecordingGL.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Hollo3D::testing {

class RecordingEngine {
public:
    struct Draw {
        const CTexture* texture;
        Matrix4 modelview;
        Vector4 color;
        uint32_t primitive;               // 0 without a shape
        std::vector<SPoint2D> vertices;   // the shape's positions at the time, empty without one
        std::vector<SPoint2D> texCoords;  // and its texture coordinates
    };

    class Engine : public CRenderEngineES2 {
    public:
        using CRenderEngineES2::CRenderEngineES2;
        void DrawTexture2D(const CTexture* texture, const Matrix4& modelview, const Vector4& color,
                           const CShape* shape) override {
            Draw draw{texture, modelview, color, 0u, {}, {}};
            if (shape != nullptr) {
                draw.primitive = shape->m_nPrimitive;
                draw.vertices = shape->m_vVert;
                draw.texCoords = shape->m_vTex;
            }
            draws.push_back(std::move(draw));
            support::RecordingGL::active().record("DrawTexture2D");
            CRenderEngineES2::DrawTexture2D(texture, modelview, color, shape);
        }
        std::vector<Draw> draws;
    };

    RecordingEngine() {
        CDirectory::GetCurrent() = (plat::Bundle::main().bundlePath() / "res_tavro").string();
        m_pEngine = new Engine(m_renderTarget);
        m_pEngine->Init();
        CAppEngine::m_pRenderEngine = m_pEngine;
        CTexture::CreateWhite();
        gl.clearCalls();
    }
    ~RecordingEngine() {
        delete CAppEngine::m_pTexWhite;
        CAppEngine::m_pTexWhite = nullptr;
        delete m_pEngine;
        CAppEngine::m_pRenderEngine = nullptr;
        CTexture::s_fMaxAnisotropy = 2.0f;
        CDirectory::ResetCurrentForTesting();
    }
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    const std::vector<Draw>& draws() const { return m_pEngine->draws; }

    support::RecordingGL gl;

private:
    plat::gl::RenderTargetFunctions m_renderTarget = support::RecordingGL::renderTarget();
    Engine* m_pEngine = nullptr;
};

}  // namespace Hollo3D::testing
