// Pictures, digit strings and nine-part frames on the recording engine: which sprite cell a
// picture shows, what a clone shows, where the characters of a digit string land and in which
// colours, and the bands of a frame.

#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CShape.h"
#include "game3d/ui/CWidgetAscii.h"
#include "game3d/ui/CWidgetFrame.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Hollo3D {
namespace {

using testing::FakeTexture;
using testing::RecordingEngine;
using testing::RecordingWindow;
using testing::StateKeys;

struct Rect {
    float x, y, width, height;
    // The comparison is exact, which suits the frame test below because its bands have
    // whole-number sides that float holds without rounding.
    bool operator==(const Rect&) const = default;
};

// The rectangle a 4-vertex draw covers, in the image's own units.
Rect DrawnRect(const RecordingEngine::Draw& draw) {
    // Vertices 0 and 2 are opposite corners, so their difference gives the size; a mirrored quad
    // would come out with a negative width or height. at() throws on a draw with too few vertices
    // instead of reading past the end.
    const SPoint2D& a = draw.vertices.at(0);
    const SPoint2D& c = draw.vertices.at(2);
    return {a.x, a.y, c.x - a.x, c.y - a.y};
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Rect; without it a failed comparison would print raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

// Cells are counted row by row from 0: in the 2 x 2 grid cell 3 is column 1, row 1, so it spans
// 0.5 to 1 both ways. A flipped texture replaces v by 1 - v, which turns the vertical span into
// 0.5 down to 0. Cells 4 and -1 lie just outside the grid and must return false.
TEST(Picture, ASpriteCellOutsideTheGridIsRefusedAndOneInsideItShows) {
    const struct {
        bool flip;
        int cell;
        bool shown;
        SPoint2D topLeft, bottomRight;  // texture coordinates of vertices 0 and 2
    } cases[] = {
        {false, 3, true, {0.5f, 0.5f}, {1.0f, 1.0f}},   {false, 1, true, {0.5f, 0.0f}, {1.0f, 0.5f}},
        {true, 3, true, {0.5f, 0.5f}, {1.0f, 0.0f}},  // upside down: rows from the other end
        {true, 1, true, {0.5f, 1.0f}, {1.0f, 0.5f}},    {false, 4, false, {0.0f, 0.0f}, {1.0f, 1.0f}},
        {false, -1, false, {0.0f, 0.0f}, {1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        FakeTexture texture(64, 64, 21, c.flip);
        CWidgetPicture picture(nullptr);
        picture.m_nWidth = 50;
        picture.m_nHeight = 30;
        picture.SetTexture(&texture);
        picture.m_nColumns = picture.m_nRows = 2;
        picture.CreateShape(4, 0.0f);
        // The coordinates start at the whole texture, so a refused cell can be recognised by its
        // untouched span of 0 to 1.
        picture.m_pShape->SetTexRect(0.0f, 0.0f, 1.0f, 1.0f);
        EXPECT_EQ(picture.SetSpriteFrame(c.cell), c.shown) << c.cell;
        const std::vector<SPoint2D>& tex = picture.m_pShape->m_vTex;
        EXPECT_FLOAT_EQ(tex[0].x, c.topLeft.x) << c.cell << " flip " << c.flip;
        EXPECT_FLOAT_EQ(tex[0].y, c.topLeft.y) << c.cell << " flip " << c.flip;
        EXPECT_FLOAT_EQ(tex[2].x, c.bottomRight.x) << c.cell << " flip " << c.flip;
        EXPECT_FLOAT_EQ(tex[2].y, c.bottomRight.y) << c.cell << " flip " << c.flip;
    }

    // Without an image, nothing; a grid stored as 0 x 0 is one cell, not a division by zero.
    CWidgetPicture bare(nullptr);
    EXPECT_FALSE(bare.SetSpriteFrame(0));
    FakeTexture texture(64, 64, 21);
    CWidgetPicture empty(nullptr);
    empty.m_nWidth = empty.m_nHeight = 10;
    empty.SetTexture(&texture);
    empty.m_nColumns = empty.m_nRows = 0;
    EXPECT_TRUE(empty.SetSpriteFrame(0));
    // Counted as one cell, the grid ends after index 0, and that cell reaches the far corner of
    // the texture at (1, 1).
    EXPECT_FALSE(empty.SetSpriteFrame(1));
    EXPECT_FLOAT_EQ(empty.m_pShape->m_vTex[2].x, 1.0f);
    EXPECT_FLOAT_EQ(empty.m_pShape->m_vTex[2].y, 1.0f);
}

TEST(Picture, ACloneShowsCellZeroAndStateChangesAnimateOnlyWhileVisible) {
    StateKeys keys(true, 1.0f);
    // Declared before the window and the clone, the texture is destroyed after both, so their
    // images do not outlive it.
    FakeTexture texture(64, 64, 21);
    RecordingWindow window;
    auto* picture = static_cast<CWidgetPicture*>(window.AddWidget(MakeUID("pic"), MakeUID("dice"), 32, 32, &texture));
    picture->m_nColumns = picture->m_nRows = 2;
    // Moving off cell 0 first lets the later check tell a clone that starts at cell 0, ending at
    // (0.5, 0.5), from one that copies cell 3, ending at (1, 1).
    ASSERT_TRUE(picture->SetSpriteFrame(3));
    std::unique_ptr<CWidget> clone(picture->Clone(MakeUID("dic2")));
    auto* copy = static_cast<CWidgetPicture*>(clone.get());
    EXPECT_EQ(copy->m_nUID, MakeUID("dic2"));
    EXPECT_EQ(copy->m_nType, CWidgetPicture::kTagPicture);
    ASSERT_NE(copy->m_pImage, picture->m_pImage);
    // The pivot is half the texture's 64, not half the widget's 32, which would be 16.
    EXPECT_EQ(copy->m_pImage->m_fPivotX, 32.0f);
    // The picture's image and the clone's image hold one reference each.
    EXPECT_EQ(texture.m_nRefCount, 2);
    EXPECT_FLOAT_EQ(copy->m_pShape->m_vTex[2].x, 0.5f);
    EXPECT_FLOAT_EQ(copy->m_pShape->m_vTex[2].y, 0.5f);

    window.ShowWidget(MakeUID("dice"), false, 0.0f);
    window.EnableWidget(MakeUID("dice"), false);
    // The hide took no time and the disable came while the widget was hidden, so neither leaves a
    // transition pending.
    EXPECT_EQ(picture->m_pImage->m_pTransit, nullptr);
    window.ShowWidget(MakeUID("dice"), true, 0.0f);
    // The widget is still disabled from the hidden part, so it is enabled first to make the next
    // call a real change of state.
    window.EnableWidget(MakeUID("dice"), true);
    window.EnableWidget(MakeUID("dice"), false);
    ASSERT_NE(picture->m_pImage->m_pTransit, nullptr);
    picture->Update(0.2);
    // After 0.2 s the alpha has fully arrived, hence the exact comparison with the disabled key.
    EXPECT_EQ(picture->m_pImage->m_key.a, g_keyDisabled.a);
}

// A sheet of the ten digits, 20 x 30 each; the widget's image at (100, 0).
struct DigitRig {
    // The sheet's 200 units over ten columns give the 20-unit cell that the widget's width
    // repeats. With '0' as the origin, a character's cell is its code less that of '0', so '7'
    // takes cell 7 and starts at u = 0.7.
    DigitRig() {
        digits.m_nWidth = 20;
        digits.m_nHeight = 30;
        digits.SetTexture(&sheet);
        digits.m_nColumns = 10;
        digits.SetOrigin('0');
        digits.SetPos(100.0f, 0.0f);
        digits.Update(0.0);
    }
    std::vector<float> drawnCellsX() const {
        std::vector<float> xs;
        for (const auto& draw : engine.draws()) {
            // The matrix's translation plus the local x gives the left edge as placed, whichever
            // of the two carries the advance from character to character.
            xs.push_back(draw.modelview[3][0] + draw.vertices.at(0).x);
        }
        return xs;
    }

    // Members are destroyed in reverse order, so the widget goes before the texture it uses, and
    // the engine goes last.
    RecordingEngine engine;
    FakeTexture sheet{200, 30, 31};
    CWidgetAscii digits{nullptr};
};

// The widget's x of 100 anchors the whole string, gaps included. "123" is 60 wide, so centred it
// starts at 100 - 30 = 70; "09" is 40 wide, so right-aligned it starts at 60. In "4:1" the colon's
// code comes right after that of '9', so no quad is drawn at 90, but the 1 still lands at 110.
TEST(Ascii, TheTextAnchorsAtTheWidgetAndEveryCharacterAdvancesACell) {
    const struct {
        uint32_t align;
        const char* text;
        std::vector<float> xs;
        std::vector<float> us;  // left texture coordinate of each cell drawn
    } cases[] = {
        {STextRequest::TEXT_CENTER, "123", {70.0f, 90.0f, 110.0f}, {0.1f, 0.2f, 0.3f}},
        {STextRequest::TEXT_RIGHT, "09", {60.0f, 80.0f}, {0.0f, 0.9f}},
        {0, " 5", {120.0f}, {0.5f}},                                        // below the origin: a gap
        {STextRequest::TEXT_CENTER, "4:1", {70.0f, 110.0f}, {0.4f, 0.1f}},  // past the sheet: a gap
    };
    for (const auto& c : cases) {
        DigitRig rig;
        rig.digits.m_style.m_nFlags |= c.align;
        rig.digits.m_strComment = c.text;
        rig.digits.Draw();
        EXPECT_EQ(rig.drawnCellsX(), c.xs) << c.text;
        std::vector<float> us;
        for (const auto& draw : rig.engine.draws()) {
            us.push_back(draw.texCoords.at(0).x);
            EXPECT_EQ(DrawnRect(draw).width, 20.0f);
        }
        // This check is fatal because the loop below indexes both lists with the same i.
        ASSERT_EQ(us.size(), c.us.size()) << c.text;
        for (size_t i = 0; i < us.size(); ++i) {
            EXPECT_FLOAT_EQ(us[i], c.us[i]) << c.text << " cell " << i;
        }
        // The shape is left as the widget's own rectangle.
        EXPECT_EQ(rig.digits.m_pShape->m_vVert[0].x, 0.0f);
    }
}

// The outline counts fit a grid of whole-unit offsets on both sides of the text, less the middle
// place: extents 1 and 1 give 3 x 3 - 1 = 8, and extents 2 and 0 give 5 x 1 - 1 = 4. An extent of
// -1.5 counts like 1, and zero both ways draws no outline.
TEST(Ascii, ShadowsAndOutlinesDrawInTheEffectColourBeforeTheText) {
    const struct {
        uint32_t flags;
        float extentX, extentY;
        size_t effectDraws;
    } cases[] = {
        {STextRequest::TEXT_OUTLINE, 1.0f, 1.0f, 8},
        {STextRequest::TEXT_OUTLINE, -1.5f, 1.0f, 8},
        {STextRequest::TEXT_OUTLINE, 0.0f, 0.0f, 0},
        {STextRequest::TEXT_OUTLINE, 2.0f, 0.0f, 4},
        {STextRequest::TEXT_SHADOW | STextRequest::TEXT_OUTLINE, 3.0f, 2.0f, 1},  // the shadow wins
        {0, 1.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        DigitRig rig;
        // The image's alpha scales the text's: the text colour below has alpha 1 but must reach
        // the engine with 0.5.
        rig.digits.m_pImage->m_key.a = 0.5f;
        rig.digits.m_style.m_nFlags |= c.flags;
        rig.digits.m_style.m_fEffectX = c.extentX;
        rig.digits.m_style.m_fEffectY = c.extentY;
        const float text[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        std::copy(std::begin(text), std::end(text), rig.digits.m_style.m_vColor);
        rig.digits.m_strComment = "7";
        rig.digits.Draw();
        const auto& draws = rig.engine.draws();
        ASSERT_EQ(draws.size(), c.effectDraws + 1) << c.flags << " " << c.extentX;
        std::set<std::pair<float, float>> offsets;
        for (size_t i = 0; i < c.effectDraws; ++i) {
            EXPECT_EQ(draws[i].color, Vector4(0.25f, 0.25f, 0.25f, 0.5f));
            // Taking off the widget's 100 leaves the offset from the text's own place. The y is
            // read from the vertices alone, so a vertical offset carried by the matrix would go
            // unseen and the set would shrink.
            offsets.insert({draws[i].modelview[3][0] + draws[i].vertices[0].x - 100.0f, draws[i].vertices[0].y});
        }
        EXPECT_EQ(offsets.size(), c.effectDraws);  // each offset once, never the text's own place
        EXPECT_EQ(offsets.count({0.0f, 0.0f}), 0u);
        if ((c.flags & STextRequest::TEXT_SHADOW) != 0) {
            EXPECT_EQ(*offsets.begin(), std::make_pair(3.0f, 2.0f));
        }
        // The text has to be the last draw so that it covers the effect where the two overlap.
        EXPECT_EQ(draws.back().color, Vector4(1.0f, 0.0f, 0.0f, 0.5f));
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(DrawnRect(draws.back()), (Rect{0.0f, 0.0f, 20.0f, 30.0f}));
        EXPECT_EQ(rig.digits.m_pImage->m_key.r, 1.0f);  // the image's colour is put back
        EXPECT_EQ(rig.digits.m_pImage->m_key.a, 0.5f);
    }
}

// The 30 x 30 sheet in a 3 x 3 grid has cells of 10 x 10. The corners keep that size, and the
// middle bands take the rest of the 100 x 50 widget: 100 - 20 = 80 across and 50 - 20 = 30 down.
// With one column the cell is the sheet's full 30 wide and is not stretched to 100.
TEST(Frame, ANinePartFrameKeepsItsCornersAndStretchesEdgesAndCentre) {
    const struct {
        int columns, rows;
        std::vector<Rect> bands;
    } cases[] = {
        {3,
         3,
         {{0, 0, 10, 10},
          {10, 0, 80, 10},
          {90, 0, 10, 10},
          {0, 10, 10, 30},
          {10, 10, 80, 30},
          {90, 10, 10, 30},
          {0, 40, 10, 10},
          {10, 40, 80, 10},
          {90, 40, 10, 10}}},
        {1, 3, {{0, 0, 30, 10}, {0, 10, 30, 30}, {0, 40, 30, 10}}},  // one column: its first band only
        {0, 0, {{0, 0, 30, 30}}},                                    // no grid: one cell
    };
    for (const auto& c : cases) {
        RecordingEngine engine;
        FakeTexture sheet(30, 30, 41);
        CWidgetFrame frame(nullptr);
        frame.m_nWidth = 100;
        frame.m_nHeight = 50;
        frame.SetTexture(&sheet);
        frame.m_nColumns = c.columns;
        frame.m_nRows = c.rows;
        frame.Draw();
        std::vector<Rect> bands;
        for (const auto& draw : engine.draws()) {
            bands.push_back(DrawnRect(draw));
        }
        // Comparing whole lists also fixes the number of draws and their order, row by row from
        // the top left, which is what makes draw 4 the centre below.
        EXPECT_EQ(bands, c.bands) << c.columns << " x " << c.rows;
        EXPECT_EQ(frame.m_pShape->m_vVert[2].x, 100.0f);  // put back to the widget's rectangle
        EXPECT_EQ(frame.m_pShape->m_vVert[2].y, 50.0f);
        if (c.columns == 3) {
            // The centre shows the middle cell.
            const auto& centre = engine.draws()[4];
            EXPECT_FLOAT_EQ(centre.texCoords[0].x, 1.0f / 3.0f);
            EXPECT_FLOAT_EQ(centre.texCoords[2].y, 2.0f / 3.0f);
        }
    }
}

}  // namespace
}  // namespace Hollo3D
