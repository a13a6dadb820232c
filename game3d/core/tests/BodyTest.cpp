// Image bodies and model bodies: their matrices, clips, transitions, drawing and visibility.

#include "game3d/core/CAnimClipSet.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CBodyModel.h"
#include "game3d/core/CGeom.h"
#include "game3d/core/CModelPOD.h"
#include "game3d/core/CTransitKey2D.h"
#include "game3d/core/MathHelpers.h"
#include "game3d/core/tests/MathExpect.h"
#include "game3d/core/tests/RecordingEngine.h"
#include "game3d/render/RenderFlags.h"
#include "game3d/ui/CWinUI.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using testing::Near;

// A set of n keys whose x is ten times the index, at the rate, with the clips given.
class KeyTable : public CAnimClipSet {
public:
    // The x a body shows can be read back as its place in the set: 35 is halfway from key 3 to key
    // 4.
    KeyTable(int n, float fps, std::vector<CAnimClip> clips) {
        m_nFrameNum = n;
        m_fFPS = fps;
        m_pKeys = std::make_unique<CAnimKey2D[]>(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            m_pKeys[static_cast<size_t>(i)].x = 10.0f * static_cast<float>(i);
        }
        m_vecClip = std::move(clips);
    }
};

// A negative count plays the keys backwards from the first, and a loop of 0 stops on the last one.
// snprintf cuts a name too long for m_szName and still terminates it.
CAnimClip clip(const char* name, int first, int count, int loop) {
    CAnimClip c;
    std::snprintf(c.m_szName, sizeof c.m_szName, "%s", name);
    c.m_nFirst = first;
    c.m_nCount = count;
    c.m_nLoop = loop;
    return c;
}

Vector4 apply(const Matrix4& m, float x, float y) {
    return m * Vector4(x, y, 0.0f, 1.0f);
}

TEST(BodyImage, TurnsAndScalesAroundItsPivot) {
    CBodyImage body(nullptr);
    body.m_fX = 100.0f;
    body.m_fY = 50.0f;
    body.m_fPivotX = 10.0f;
    body.m_fPivotY = 10.0f;
    // The pivot lands at (100 + 10, 50 + 10) = (110, 60), whatever the scale. The origin lies 10
    // before it on both axes, doubled to 20, which gives (90, 40).
    body.m_key.scaleX = body.m_key.scaleY = 2.0f;
    body.RefreshMatrix();
    EXPECT_TRUE(Near(apply(body, 10.0f, 10.0f), Vector4(110.0f, 60.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(Near(apply(body, 0.0f, 0.0f), Vector4(90.0f, 40.0f, 0.0f, 1.0f)));

    // Rotations are wrapped, and tiny ones are not drawn; z stays untouched.
    const float pi = std::numbers::pi_v<float>;
    const struct {
        float rotation;
        float drawn;
    } cases[] = {{3.0f * pi, pi}, {1e-8f, 0.0f}, {-pi / 2.0f, -pi / 2.0f}};
    for (const auto& c : cases) {
        body.m_key.rot = c.rotation;
        body.RefreshMatrix();
        // The expected matrix is built separately: an unturned body, then a turn about the placed
        // pivot (110, 60) multiplied on the left. A rotation of 3 pi has to match a turn by pi,
        // and 1e-8 has to match no turn.
        CBodyImage reference(nullptr);
        reference.m_fX = 100.0f;
        reference.m_fY = 50.0f;
        reference.m_fPivotX = reference.m_fPivotY = 10.0f;
        reference.m_key.scaleX = reference.m_key.scaleY = 2.0f;
        reference.RefreshMatrix();
        if (c.drawn != 0.0f) {
            const Matrix4 turn = glm::translate(Matrix4(1.0f), Vector3(110.0f, 60.0f, 0.0f)) *
                                 glm::rotate(Matrix4(1.0f), c.drawn, Vector3(0.0f, 0.0f, 1.0f)) *
                                 glm::translate(Matrix4(1.0f), Vector3(-110.0f, -60.0f, 0.0f));
            static_cast<Matrix4&>(reference) = turn * static_cast<const Matrix4&>(reference);
        }
        EXPECT_TRUE(Near(static_cast<const Matrix4&>(body), static_cast<const Matrix4&>(reference), 1e-5f))
            << c.rotation;
        EXPECT_EQ(glm::row(static_cast<const Matrix4&>(body), 2), Vector4(0.0f, 0.0f, 1.0f, 0.0f));
        EXPECT_EQ(body[2], Vector4(0.0f, 0.0f, 1.0f, 0.0f));
    }
}

TEST(BodyImage, AParentsMoveReachesTheChildOnce) {
    CBodyImage parent(nullptr);
    CBodyImage child(nullptr);
    parent.m_fX = 50.0f;
    child.m_fX = 60.0f;
    child.m_fY = 10.0f;
    child.m_pParent = &parent;
    parent.RefreshMatrix();
    child.RefreshMatrix();
    // The child's place is not added to the parent's: it stays at 60 and does not become 50 + 60 =
    // 110. The second call shows that asking again changes nothing.
    EXPECT_TRUE(Near(apply(child.GetWorldMatrix(), 0.0f, 0.0f), Vector4(60.0f, 10.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(Near(apply(child.GetWorldMatrix(), 0.0f, 0.0f), Vector4(60.0f, 10.0f, 0.0f, 1.0f)));

    parent.m_key.x = 20.0f;  // the parent moves; the child keeps its place relative to it
    parent.RefreshMatrix();
    child.RefreshMatrix();
    EXPECT_TRUE(Near(apply(child.GetWorldMatrix(), 0.0f, 0.0f), Vector4(80.0f, 10.0f, 0.0f, 1.0f)));
}

TEST(BodyImage, TransitionsMoveTheKeyOverTimeOrAtOnce) {
    CBodyImage body(nullptr);
    CAnimKey2D target;
    target.x = 100.0f;
    body.TransitTo(target, 1.0f, 0);
    body.Update(0.5);
    EXPECT_FLOAT_EQ(body.m_key.x, 50.0f);
    CAnimKey2D back;
    // A duration of 0 leaves no transition object: the key is on the target when the call returns,
    // and later updates leave it there.
    body.TransitTo(back, 0.0f, 0);
    EXPECT_EQ(body.m_pTransit, nullptr);
    EXPECT_EQ(body.m_key.x, 0.0f);
    body.Update(0.25);
    EXPECT_EQ(body.m_key.x, 0.0f);

    // Curve 6 over 0.2 s: on the target a quarter of the way, back at the start at three quarters,
    // and on the target for good at the end.
    body.TransitTo(target, 0.2f, 6);
    std::vector<float> path;
    for (int i = 0; i < 6; ++i) {
        // Each step is a quarter of the 0.2 s, so path[3] is the end and the last two steps run
        // past it. path[5] is compared exactly, because by then the key has to be the target
        // itself.
        body.Update(0.05);
        path.push_back(body.m_key.x);
    }
    EXPECT_NEAR(path[0], 100.0f, 1e-3f);
    EXPECT_LT(path[1], 100.0f);
    EXPECT_NEAR(path[2], 0.0f, 1e-3f);
    EXPECT_NEAR(path[3], 100.0f, 1e-3f);
    EXPECT_EQ(path[5], 100.0f);
}

TEST(BodyImage, ClipsPlayLoopedOrOnceAndAnUnknownClipKeepsNoSet) {
    // The first clip covers keys 2 to 6 and the second keys 5, 4 and 3. At 10 keys a second, 0.15
    // s into the first is 1.5 keys on: 20 + 15 = 35.
    KeyTable set(10, 10.0f, {clip("loop", 2, 5, 1), clip("back", 5, -3, 0)});
    CBodyImage body(nullptr);
    ASSERT_TRUE(body.SetAnim(&set, "loop"));
    EXPECT_EQ(body.m_key.x, 20.0f);
    body.Update(0.15);
    EXPECT_FLOAT_EQ(body.m_key.x, 35.0f);
    body.Update(0.25);  // t = 0.4 s: the cycle of 4 intervals starts again
    EXPECT_FLOAT_EQ(body.m_key.x, 20.0f);

    ASSERT_TRUE(body.PlayClip("back"));
    std::vector<float> shown{body.m_key.x};
    for (int i = 0; i < 4; ++i) {
        body.Update(0.1);
        shown.push_back(body.m_key.x);
    }
    EXPECT_EQ(shown, (std::vector<float>{50.0f, 40.0f, 30.0f, 30.0f, 30.0f}));

    // A failed SetAnim does not leave the earlier set playing: the body ends up with none.
    EXPECT_FALSE(body.SetAnim(&set, "none such"));
    EXPECT_EQ(body.m_pAnimSet, nullptr);
}

TEST(BodyImage, AClipEndingOnTheLastKeyHoldsIt) {
    KeyTable set(4, 10.0f, {clip("end", 1, 3, 0)});
    CBodyImage body(nullptr);
    ASSERT_TRUE(body.SetAnim(&set, "end"));
    // One second is ten keys on, far past the clip's three. The clip's last key is also the last
    // of the table, so stepping to a next key would read outside the array.
    body.Update(1.0);
    EXPECT_EQ(body.m_key.x, 30.0f);
}

TEST(BodyImage, DrawsInItsColourTimesTheWindowAlphaAndTheParentsColour) {
    testing::RecordingEngine engine;
    CTexture texture;
    texture.m_nWidth = texture.m_nHeight = 8;
    // A made-up texture name, seen again as 0x4D in the bind call. It is set back to 0 at the end,
    // before the texture is destroyed, as GL never created it.
    texture.m_nTexture = 77;
    {
        CBodyImage body(&texture);
        EXPECT_EQ(texture.m_nRefCount, 1);
        body.m_key.r = 1.0f;
        body.m_key.g = 0.8f;
        body.m_key.b = 0.6f;
        CWinUI window;
        window.m_fAlpha = 0.5f;
        CWinUI::s_pWinDrawing = &window;
        body.Render(nullptr);
        CBodyImage parent(nullptr);
        parent.m_key.g = 0.5f;
        body.m_pParent = &parent;
        body.Render(nullptr);
        CWinUI::s_pWinDrawing = nullptr;

        const std::vector<std::string> colours = engine.gl.callsStartingWith("glVertexAttrib4f(");
        ASSERT_EQ(colours.size(), 2u);
        // The window's 0.5 scales the colour as well as the alpha: 1, 0.8 and 0.6 become 0.5, 0.4
        // and 0.3. In the second draw the parent's green halves 0.4 to 0.2.
        EXPECT_NE(colours[0].find(", 0.5, 0.4, 0.3, 0.5)"), std::string::npos) << colours[0];
        EXPECT_NE(colours[1].find(", 0.5, 0.2, 0.3, 0.5)"), std::string::npos) << colours[1];
        EXPECT_EQ(engine.gl.countCalls("glBlendFunc(0x1, 0x303)"), 2u);
        EXPECT_EQ(engine.gl.countCalls("glBindTexture(0xDE1, 0x4D)"), 2u);

        // No texture, no draw.
        CBodyImage bare(nullptr);
        bare.Render(nullptr);
        EXPECT_EQ(engine.draws().size(), 2u);
    }
    EXPECT_EQ(texture.m_nRefCount, 0);
    texture.m_nTexture = 0;
}

TEST(BodyImage, ACloneOfAnAnimatedPictureStandsStill) {
    KeyTable set(10, 10.0f, {clip("loop", 0, 5, 1)});
    CBodyImage body(nullptr);
    body.m_fX = 7.0f;
    body.m_fPivotY = 3.0f;
    body.m_nBlendSrc = 0x302;
    ASSERT_TRUE(body.SetAnim(&set, "loop"));
    // At 10 keys a second, 0.1 s puts the body on key 1, x = 10. The clone copies that key but not
    // the set, so its own Update has nothing to play.
    body.Update(0.1);
    std::unique_ptr<CBodyImage> clone(body.Clone());
    EXPECT_EQ(clone->m_fX, 7.0f);
    EXPECT_EQ(clone->m_fPivotY, 3.0f);
    EXPECT_EQ(clone->m_nBlendSrc, 0x302u);
    EXPECT_EQ(clone->m_key.x, 10.0f);
    EXPECT_EQ(clone->m_pAnimSet, nullptr);
    clone->Update(0.2);
    EXPECT_EQ(clone->m_key.x, 10.0f);
}

// Model bodies.

TEST(BodyModel, PassFlagsFollowTheModelsNormals) {
    support::RecordingGL gl;  // uploaded buffers are deleted through it
    CGeom withNormals(CGeom::kPosition | CGeom::kNormal, 3);
    CGeom plain(CGeom::kPosition, 3);
    CGeom uploaded(CGeom::kPosition, 3);
    // A normal buffer alone counts as having normals, although this geometry was made without
    // them. A null model gets neither flag.
    uploaded.m_nBufNormal = 9;
    CModelPOD pod;
    pod.m_vMeshes.resize(1);
    CModelPOD podWithNormals;
    podWithNormals.m_vMeshes.resize(1);
    podWithNormals.m_vMeshes[0].m_vNormal = {0.0f, 0.0f, 1.0f};
    const struct {
        CCache* model;
        uint32_t flags;
    } cases[] = {{&withNormals, 0x10}, {&plain, 0x20},          {&uploaded, 0x10},
                 {&pod, 0x20},         {&podWithNormals, 0x10}, {nullptr, 0}};
    for (const auto& c : cases) {
        CBodyModel body(c.model);
        EXPECT_EQ(body.m_nFlag, c.flags);
    }
}

TEST(BodyModel, TheZUpFlagTurnsYIntoZ) {
    CBodyModel body(nullptr);
    body.m_vPosition = Vector3(1.0f, 2.0f, 3.0f);
    // A copy, since the next RefreshMatrix overwrites the body's own matrix. With the flag set,
    // local y runs along the old z axis and local z along the old y axis reversed, while the
    // position stays.
    const Matrix4 eye = body.RefreshMatrix();
    body.SetFlag(CFlag::FLAG_Z_UP);
    body.RefreshMatrix();
    EXPECT_EQ(body[0], eye[0]);
    EXPECT_EQ(body[1], eye[2]);
    EXPECT_EQ(body[2], -eye[1]);
    EXPECT_EQ(body[3], Vector4(1.0f, 2.0f, 3.0f, 1.0f));
}

TEST(BodyModel, VisibleOnlyWithARadiusInsideTheViewFrustum) {
    CGeom geom(CGeom::kPosition, 3);
    // The planes are global: here they bound a cube from -1 to 1, and the end of the test zeroes
    // them again.
    ExtractFrustumPlanes(ViewFrustum, glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f));
    {
        CBodyModel body(&geom);
        geom.m_fRadius = 0.0f;
        EXPECT_FALSE(body.IsVisible());
        geom.m_fRadius = 0.5f;
        EXPECT_TRUE(body.IsVisible());
        body.m_vPosition = Vector3(5.0f, 0.0f, 0.0f);
        body.RefreshMatrix();
        EXPECT_FALSE(body.IsVisible());
        // The centre is outside, but 1.4 - 0.5 = 0.9 lies within the plane at x = 1, so the sphere
        // still reaches in.
        body.m_vPosition = Vector3(1.4f, 0.0f, 0.0f);
        body.RefreshMatrix();
        EXPECT_TRUE(body.IsVisible());
    }
    for (Vector4& plane : ViewFrustum) {
        plane = Vector4(0.0f);
    }
}

TEST(BodyModel, AnAnimatedModelMovesTheNodeMatricesOfItsMovingNodes) {
    CModelPOD pod;
    pod.m_bAnimated = true;
    pod.m_nFrames = 3;
    pod.m_vNodes.resize(2);
    for (int frame = 0; frame < 3; ++frame) {
        const float f = static_cast<float>(frame);
        pod.m_vNodes[0].m_vWorld.push_back(glm::translate(Matrix4(1.0f), Vector3(f, 0.0f, 0.0f)));
        pod.m_vNodes[1].m_vWorld.push_back(glm::translate(Matrix4(1.0f), Vector3(0.0f, f, 0.0f)));
    }
    // Node 1 is not marked, though its world matrices differ from frame to frame too; it would
    // show a shift of 2 in y if the mark were ignored.
    pod.m_vNodes[0].m_nAnimation = 1;
    KeyTable set(3, 1.0f, {clip("run", 0, 3, 0)});
    {
        CBodyModel body(nullptr);
        body.SetAnimModel(&pod);
        ASSERT_TRUE(body.SetAnim(&set, "run"));
        // At 1 key a second, 2.0 s reaches frame 2, the last of the clip, where node 0 stands at x
        // = 2.
        body.Update(2.0);
        EXPECT_EQ(body.m_pNodeMatrices[0][3], Vector4(2.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(body.m_pNodeMatrices[1][3], Vector4(0.0f, 0.0f, 0.0f, 1.0f));  // a still node stays
    }
    EXPECT_EQ(pod.m_nRefCount, 0);
}

}  // namespace
}  // namespace Hollo3D
