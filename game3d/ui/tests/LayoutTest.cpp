// ui2 layouts read into windows on the recording GL: refused files, duplicate UIDs, every widget
// kind's tags, image blocks on a real picture from the test data (placement rules, blending, clips,
// parents), the loader's current directory, and truncated or oversized input.

#include "game3d/core/CAnimSet2D.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/io/CDirectory.h"
#include "game3d/io/CIOmemory.h"
#include "game3d/ui/CWidgetAscii.h"
#include "game3d/ui/CWidgetCheckbox.h"
#include "game3d/ui/CWidgetPicture.h"
#include "game3d/ui/CWidgetProgress.h"
#include "game3d/ui/CWidgetSlider.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/tests/LayoutFolder.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace Hollo3D {
namespace {

namespace fs = std::filesystem;
using testing::LayoutFolder;
using testing::RecordingWindow;
using testing::WindowRig;

// Members are destroyed in reverse order, so the window goes before the rig and the folder is
// removed last. The current directory belongs to the process, not to the fixture, so the
// destructor resets it; otherwise the next test would start with whatever folder this one left.
class Layout : public ::testing::Test {
protected:
    ~Layout() override { CDirectory::ResetCurrentForTesting(); }

    // Reads text as a ui2 layout into the window.
    int read(const std::string& text) {
        CIOmemory io;
        // The length is passed without the terminating zero, and text stays alive until ReadUI2
        // has returned.
        io.SetBuffer(text.data(), static_cast<int>(text.size()));
        return window.ReadUI2(io);
    }
    // Loads text from a file in the folder, so image names are relative to it.
    int load(const std::string& text) { return window.LoadUI2(folder.write("screen.ui2", text).c_str()); }

    // Null can mean that no widget has this UID or that the widget found is of another class than
    // T.
    template <class T>
    T* child(const char* uid) {
        return dynamic_cast<T*>(window.GetWidget(MakeUID(uid)));
    }

    LayoutFolder folder;
    WindowRig rig;
    RecordingWindow window;
};

TEST_F(Layout, OnlyAFileOpeningWithTheFormatTagIsRead) {
    struct Case {
        const char* text;
        int result;
    };
    // The format tag must come first, so even a leading comment line refuses the text with -1,
    // while the tag alone is a valid layout with 0 widgets. In the last case the stray words are
    // skipped, the button lies inside a block comment, and the frame counts although its brace is
    // never closed: picture and frame make 2.
    const Case cases[] = {
        {"// screen\n*UI2_FORMAT 1\n*WIDGET_PICTURE 'a' { }", -1},
        {"", -1},
        {"*UI2_FORMAT", 0},
        {"*UI2_FORMAT 1 stray *WIDGET_PICTURE 'a' { } /* *WIDGET_BUTTON 'b' { } */ *WIDGET_FRAME 'c' {", 2},
    };
    for (const Case& c : cases) {
        RecordingWindow target;
        CIOmemory io;
        io.SetBuffer(c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(target.ReadUI2(io), c.result) << c.text;
        // The result doubles as the number of widgets added; a refused text, -1, must leave the
        // window with none.
        EXPECT_EQ(target.m_children.size(), static_cast<size_t>(c.result < 0 ? 0 : c.result)) << c.text;
    }
    EXPECT_EQ(window.LoadUI2((folder.path() / "missing.ui2").c_str()), -1);
    EXPECT_EQ(window.LoadUI2(nullptr), -1);
}

TEST_F(Layout, TheWindowBlockSetsNameSizesAndDesignOrigin) {
    // The same tag means different things by block: in *WIN_UI, *TM_XY goes to the design origin
    // and *PIVOT to the window's pivot, while *FULLSCREEN_WH gives the design size, apart from the
    // window's own 320 x 200.
    ASSERT_EQ(read("*UI2_FORMAT 1\n*WIN_UI \"title screen\" {\n *TM_XY 40 30 *TM_WH 320 200\n"
                   " *FULLSCREEN_WH 960 640 *PIVOT 160 100 *COMMENT \"main\" }\n"
                   "*WIDGET_BUTTON 'go' { *TM_XY 10 20 *TM_WH 64 32 *ID_SOUND 'bbtn' }"),
              1);
    EXPECT_STREQ(window.m_szName, "title screen");
    EXPECT_EQ(window.m_nWidth, 320);
    EXPECT_EQ(window.m_nDesignWidth, 960);
    EXPECT_EQ(window.m_nDesignHeight, 640);
    EXPECT_FLOAT_EQ(window.m_fPivotX, 160.0f);
    EXPECT_FLOAT_EQ(window.m_fDesignX, 40.0f);
    EXPECT_FLOAT_EQ(window.m_fDesignY, 30.0f);
    CWidget* button = window.GetWidget(MakeUID("go"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_nType, CWidget::kTagButton);
    // The button keeps the 20 from its own block; the 30 of the window's *TM_XY is not added.
    EXPECT_FLOAT_EQ(button->m_fY, 20.0f);
    EXPECT_EQ(button->m_nHeight, 32);
    EXPECT_EQ(button->m_nSoundUID, MakeUID("bbtn"));
}

TEST_F(Layout, ADuplicateUidIsWarnedOnceAndTheFirstWidgetIsFound) {
    ::testing::internal::CaptureStdout();
    // Both widgets are created and counted despite the clash. Their different widths, 10 and 20,
    // tell below which of them the lookup returns.
    EXPECT_EQ(read("*UI2_FORMAT 1 *WIDGET_BUTTON 'quit' { *TM_WH 10 10 } *WIDGET_PICTURE 'quit' { *TM_WH 20 20 }"), 2);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The whole output is compared, so a second warning, or any other line printed while reading,
    // fails the test.
    EXPECT_EQ(out, "\t*** Warning Load UI2: UID(quit) already exsited!\n");
    EXPECT_EQ(window.m_children.size(), 2u);
    EXPECT_EQ(window.GetWidget(MakeUID("quit"))->m_nWidth, 10);
    EXPECT_EQ(window.m_children.front()->m_nWidth, 10) << "file order: the first widget is at the front";
}

TEST_F(Layout, WidgetsWithoutAnImageShowAPlaceholderBox) {
    // Five ways to stand with or without a picture. 'lost' names a file that does not exist and
    // has a *KEY block nested in its image block, so the skip has to count braces: stopping at the
    // first closing one would leave the rest of the block to be read as the widget's own tags.
    // 'text' has no image block either, yet must get no box.
    ASSERT_EQ(load("*UI2_FORMAT 1\n"
                   "*WIDGET_PICTURE 'none' { *TM_WH 50 50 }\n"
                   "*WIDGET_PICTURE 'lost' { *IMG_STANDARD \"missing.png\" { *KEY { *ALPHA 0.5 } *TM_XY 1 1 }"
                   " *TM_WH 50 40 }\n"
                   "*WIDGET_PROGRESS 'prog' { *PROGRESS_TO 4 }\n"
                   "*WIDGET_PICTURE 'shown' { *IMG_STANDARD \"pic.png\" { } }\n"
                   "*WIDGET_TEXT_DC 'text' { }\n"),
              5);
    // Both bits must be set in a placeholder. The tests mask with WIDGET_PLACEHOLDER so that other
    // flags of the widget do not matter.
    const uint32_t box = CWidget::WIDGET_FILL | CWidget::WIDGET_OUTLINE;
    EXPECT_EQ(child<CWidget>("none")->m_nFlags & CWidget::WIDGET_PLACEHOLDER, box);
    EXPECT_EQ(child<CWidget>("lost")->m_nFlags & CWidget::WIDGET_PLACEHOLDER, box);
    EXPECT_EQ(child<CWidget>("lost")->m_nHeight, 40) << "the skipped image block ends where it should";
    EXPECT_EQ(child<CWidgetProgress>("prog")->m_nDirection, CWidgetProgress::PIE_CLOCKWISE);
    EXPECT_EQ(child<CWidget>("shown")->m_nFlags & CWidget::WIDGET_PLACEHOLDER, 0u);
    EXPECT_EQ(child<CWidget>("text")->m_nFlags & CWidget::WIDGET_PLACEHOLDER, 0u);
}

// Position and pivot defaults on the 128 x 128 test picture, on a widget at (100, 50).
TEST_F(Layout, AnImageBlockFillsInItsPivotOrPositionAndFollowsTheWidget) {
    struct Case {
        const char* tags;
        float x, y, pivotX, pivotY;
    };
    // With a pivot alone, the position becomes the widget's minus the pivot: 100 - 32 = 68 and 50
    // - 32 = 18. With a position alone, the pivot is the middle of the picture, 128 / 2 = 64, and
    // the position is added to the widget's. With both, each is used as written: 100 + 5 = 105 and
    // 50 + 6 = 56. With neither, the image sits on the widget's corner and the pivot stays 0, not
    // 64.
    const Case cases[] = {
        {"*PIVOT 32 32", 68.0f, 18.0f, 32.0f, 32.0f},
        {"*TM_XY 0 0", 100.0f, 50.0f, 64.0f, 64.0f},
        {"*TM_XY 5 6 *PIVOT 1 2", 105.0f, 56.0f, 1.0f, 2.0f},
        {"", 100.0f, 50.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        RecordingWindow target;
        const std::string text =
            std::string("*UI2_FORMAT 1 *WIDGET_PICTURE 'p' { *TM_XY 100 50 *IMG_STANDARD \"pic.png\" { ") + c.tags +
            " } }";
        ASSERT_EQ(target.LoadUI2(folder.write("one.ui2", text).c_str()), 1) << c.tags;
        CBodyImage* image = target.GetWidgetBodyImage(MakeUID("p"));
        ASSERT_NE(image, nullptr) << c.tags;
        EXPECT_FLOAT_EQ(image->m_fX, c.x) << c.tags;
        EXPECT_FLOAT_EQ(image->m_fY, c.y) << c.tags;
        EXPECT_FLOAT_EQ(image->m_fPivotX, c.pivotX) << c.tags;
        EXPECT_FLOAT_EQ(image->m_fPivotY, c.pivotY) << c.tags;
        // The blending when no blend tag is written; *BLEND_ADD in the next test replaces this
        // factor with GL_ONE.
        EXPECT_EQ(image->m_nBlendDst, static_cast<uint32_t>(GL_ONE_MINUS_SRC_ALPHA));
    }
    // A *TM_XY after the image block does not move it.
    ASSERT_EQ(load("*UI2_FORMAT 1 *WIDGET_PICTURE 'late' { *IMG_STANDARD \"pic.png\" { } *TM_XY 100 50 }"), 1);
    // The widget's position is added while the image block is read, and at that moment it is still
    // 0. In a layout file *TM_XY therefore has to stand before the image.
    EXPECT_FLOAT_EQ(window.GetWidgetBodyImage(MakeUID("late"))->m_fX, 0.0f);
}

TEST_F(Layout, ImageTagsBlendAnimateKeyAndLinkParentsAfterTheFile) {
    // This set is shared by the whole process, so the test empties it again at the end; clips left
    // in it could be found by later tests.
    CAnimSet2D& set = CAnimSet2D::Global();
    const std::string a2d = folder.write("ani.a2d.txt",
                                         "*A2D_FORMAT 1 *ANIM_FRAMENUM 4 *ANIM_KEYLIST { } "
                                         "*ANIM_DATA { *NODE_NAME \"pulse\" 0 4 1 *NODE_NAME \"blink\" 1 2 1 }");
    // Loaded before the layout, whose *ANIM_NAME is looked up among these clips. The result 2 is
    // the number of clips, and "blink", the second one, is found as index 1 below.
    ASSERT_EQ(set.LoadFile(a2d.c_str()), 2);
    ASSERT_EQ(load("*UI2_FORMAT 1\n"
                   "*WIDGET_PICTURE 'kid' { *NODE_PARENT 'mom' *IMG_STANDARD \"pic.png\" {\n"
                   "   *BLEND_ADD *ANIM_NAME \"blink\" *KEY { *TM_XY 3 4 *ROT 90 } } }\n"
                   "*WIDGET_PICTURE 'mom' { *IMG_STANDARD \"pic.png\" { } }\n"),
              2);
    CBodyImage* kid = window.GetWidgetBodyImage(MakeUID("kid"));
    CBodyImage* mom = window.GetWidgetBodyImage(MakeUID("mom"));
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->m_pParent, mom) << "the parent is read after the child";
    EXPECT_EQ(kid->m_nBlendDst, static_cast<uint32_t>(GL_ONE));
    EXPECT_EQ(kid->m_pAnimSet, &set);
    EXPECT_EQ(kid->m_nClip, 1);
    EXPECT_FLOAT_EQ(kid->m_key.x, 3.0f);
    // Layouts give angles in degrees and the key holds radians: 90 becomes pi / 2, about
    // 1.5707963.
    EXPECT_NEAR(kid->m_key.rot, 1.5707963f, 1e-6);
    EXPECT_EQ(kid->m_pTexture, mom->m_pTexture) << "one picture, loaded once";
    CAnimSet2D::ResetGlobal();
}

TEST_F(Layout, ButtonsAndCheckBoxesReadTheirStateImages) {
    testing::StateKeys keys(false, 1.0f);
    ASSERT_EQ(load("*UI2_FORMAT 1\n"
                   "*WIDGET_CHECKBOX 'chk' { *TM_WH 64 64 *IMG_STANDARD \"pic.png\" { }\n"
                   "  *IMG_MOUSEOVER \"pic.png\" { } *IMG_MOUSEDOWN \"pic.png\" { } *IMG_DISABLE \"pic.png\" { }\n"
                   "  *IMG_CHECK \"pic.png\" { *TM_XY 2 2 } }\n"),
              1);
    auto* box = child<CWidgetCheckbox>("chk");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->m_pImageCheck, nullptr);
    EXPECT_NE(box->m_pImageOver, nullptr);
    EXPECT_NE(box->m_pImagePressed, nullptr);
    EXPECT_NE(box->m_pImageDisabled, nullptr);
    // The check image is loaded but transparent while the box is unchecked.
    EXPECT_FLOAT_EQ(box->m_pImageCheck->m_key.a, 0.0f);
    // Checking the box starts a fade that Update carries on by the time it is given. After 0.1 the
    // alpha lies between 0 and 1; after 0.1 + 0.15 = 0.25 in all it has arrived at 1 and must not
    // go beyond it.
    box->SetCheck(true);
    box->Update(0.1);
    EXPECT_GT(box->m_pImageCheck->m_key.a, 0.0f);
    EXPECT_LT(box->m_pImageCheck->m_key.a, 1.0f);
    box->Update(0.15);
    EXPECT_FLOAT_EQ(box->m_pImageCheck->m_key.a, 1.0f);
}

TEST_F(Layout, SpriteSelectsItsCellAndABadGridIsIgnored) {
    // *SPRITE takes column, row, columns and rows. For 2 1 4 2 the cell is 1 * 4 + 2 = 6, and its
    // size on the 128 x 128 picture is 128 / 4 = 32 by 128 / 2 = 64, the widget's own size. The
    // second widget asks for a grid of 0 columns and 3 rows.
    ASSERT_EQ(load("*UI2_FORMAT 1\n"
                   "*WIDGET_PICTURE 'cell' { *TM_WH 32 64 *IMG_STANDARD \"pic.png\" { } *SPRITE 2 1 4 2 }\n"
                   "*WIDGET_PICTURE 'bad' { *TM_WH 32 64 *IMG_STANDARD \"pic.png\" { } *SPRITE 0 0 0 3 }\n"),
              2);
    auto* cell = child<CWidgetPicture>("cell");
    EXPECT_EQ(cell->m_nColumns, 4);
    EXPECT_EQ(cell->m_nRows, 2);
    ASSERT_NE(cell->m_pShape, nullptr);
    // Cell 6: third column, second row.
    EXPECT_FLOAT_EQ(cell->m_pShape->m_vTex[0].x, 0.5f);
    // The smaller y of the two corners is the cell's edge whichever way up the shape is built. Row
    // 1 of 2 begins at 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ(std::min(cell->m_pShape->m_vTex[0].y, cell->m_pShape->m_vTex[2].y), 0.5f);
    auto* bad = child<CWidgetPicture>("bad");
    // A grid with 0 columns is refused as a whole: the 3 rows, acceptable by themselves, are not
    // taken either, and the picture stays a single cell.
    EXPECT_EQ(bad->m_nColumns, 1);
    EXPECT_EQ(bad->m_nRows, 1);
}

TEST_F(Layout, ASliderKeepsItsUidAndGivesTheNestedButtonsToItsKnob) {
    // The nested button does not become a child of the window, so the result is 1. Its tags, UID
    // and comment go to the slider's knob, and *NUM_DATA after its closing brace shows that
    // reading goes on in the slider's block.
    ASSERT_EQ(read("*UI2_FORMAT 1\n"
                   "*WIDGET_SLIDER 'vol' { *TM_XY 10 10 *TM_WH 200 20 *NUM_XY 5 1\n"
                   "  *WIDGET_BUTTON 'knob' { *TM_WH 20 20 *COMMENT \"grip\" } *NUM_DATA 4 }\n"),
              1);
    auto* slider = child<CWidgetSlider>("vol");
    ASSERT_NE(slider, nullptr);
    // The nested tag brings a UID of its own, which must not replace the slider's; GetWidget would
    // then no longer find 'vol'.
    EXPECT_EQ(slider->m_nUID, MakeUID("vol"));
    EXPECT_EQ(slider->m_knob.m_nUID, MakeUID("knob"));
    EXPECT_EQ(slider->m_knob.m_nWidth, 20);
    EXPECT_EQ(slider->m_knob.m_strComment, "grip");
    // The 4 of the later *NUM_DATA stands, not the 5 of *NUM_XY.
    EXPECT_EQ(slider->m_nStepsX, 4);
    EXPECT_EQ(slider->m_nStepsY, 1);
    EXPECT_EQ(slider->m_nIndexX, 0);
    EXPECT_EQ(window.m_children.size(), 1u);
}

TEST_F(Layout, TextStyleTagsSetFlagsColoursAndOffsets) {
    ASSERT_EQ(read("*UI2_FORMAT 1\n"
                   "*WIDGET_ASCII 'a' { *ASCII_ORIGIN '0' *TXT_COLOR 1 0.5 0 *TXT_COLOR_BK 0 0 1\n"
                   "  *TXT_OUTLINE 2 3 *TXT_SHADOW 0.5 ( 4 5 ) *TXT_ALIGN_RIGHT *TXT_EXTEND }\n"
                   "*WIDGET_ASCII 'b' { *TXT_SHADOW 1 (1 1) *TXT_OUTLINE 2 2 *TXT_ALIGN_CENTER }\n"
                   "*WIDGET_TEXT_DC 't' { *TXT_ALIGN_CENTER *TXT_FONT \"Early\" 40 *NUM_LINE 9\n"
                   "  *TM_WH 200 40 *TXT_FONT \"Courier\" 18 *NUM_LINE 2 *TXT_SIZE_FIT_WIDTH\n"
                   "  *TXT_OUTLINE 1 1 *TXT_PRINT \"Ready\" *IMG_STANDARD \"x.png\" { } }\n"),
              3);
    const STextRequest& a = child<CWidgetAscii>("a")->m_style;
    EXPECT_EQ(child<CWidgetAscii>("a")->GetOrigin(), '0');
    // Shadow and outline exclude each other and the later tag wins: 'a' writes the outline first
    // and ends with the shadow, while 'b' writes them the other way round and keeps the outline.
    // Only the low 16 bits are compared.
    EXPECT_EQ(a.m_nFlags & 0xFFFF, STextRequest::TEXT_SHADOW | STextRequest::TEXT_RIGHT);
    EXPECT_FLOAT_EQ(a.m_vColor[1], 0.5f);
    // *TXT_COLOR gives three numbers; the alpha, not written, is 1.
    EXPECT_FLOAT_EQ(a.m_vColor[3], 1.0f);
    EXPECT_FLOAT_EQ(a.m_vColorEffect[2], 1.0f);
    // The offsets follow the winning effect as well: 4 and 5 come from the shadow, and the
    // outline's 2 and 3 are gone.
    EXPECT_FLOAT_EQ(a.m_fEffectX, 4.0f);
    EXPECT_FLOAT_EQ(a.m_fEffectY, 5.0f);
    const STextRequest& b = child<CWidgetAscii>("b")->m_style;
    EXPECT_EQ(b.m_nFlags & 0xFFFF, STextRequest::TEXT_OUTLINE | STextRequest::TEXT_CENTER);

    auto* text = child<CWidgetText>("t");
    // The drawer exists from *TM_WH on. The centring, the font "Early" at 40 and the 9 lines stand
    // before it in the text and are lost; the tags after it are the ones checked below.
    ASSERT_NE(text->m_pTextDC, nullptr);
    const STextRequest& t = text->m_pTextDC->m_textRequest;
    EXPECT_EQ(t.m_nFlags, STextRequest::TEXT_OUTLINE | STextRequest::TEXT_FIT_WIDTH)
        << "style before the size has no drawer to go to";
    EXPECT_STREQ(t.m_szFont, "Courier");
    EXPECT_FLOAT_EQ(t.m_fFontSize, 18.0f);
    EXPECT_EQ(text->m_pTextDC->m_nLines, 2);
    EXPECT_STREQ(text->m_szText, "Ready");
    ASSERT_NE(text->m_pImage, nullptr);
    // The widget's image shows the drawer's texture, and *IMG_STANDARD must not replace it. That
    // x.png does not exist makes no difference here.
    EXPECT_EQ(text->m_pImage->m_pTexture, text->m_pTextDC) << "no picture tags on a text widget";
}

// The text goes into 259 bytes, never cutting a character in two; names are cut to their fields.
TEST_F(Layout, LongTextsAreCutToTheirFields) {
    // 200 characters of two bytes make 400 bytes, more than the field takes. The 258 bytes kept
    // are 129 whole characters; an odd count would end in half of one.
    std::string accents;
    for (int i = 0; i < 200; ++i) {
        accents += "\xC3\xA9";  // two bytes each
    }
    const std::string longName(5000, 'n');
    ASSERT_EQ(read("*UI2_FORMAT 1 *WIN_UI \"" + longName + "\" { }\n*WIDGET_TEXT_DC '" + longName +
                   "' { *TM_WH 10 10 *TXT_FONT \"" + longName + "\" 12 *TXT_PRINT \"" + accents + "\" *COMMENT \"" +
                   longName + "\" *NODE_PARENT '" + longName + "' }"),
              1);
    EXPECT_EQ(std::strlen(window.m_szName), 31u);
    auto* text = dynamic_cast<CWidgetText*>(window.m_children.front());
    ASSERT_NE(text, nullptr);
    // A UID is made from the first four characters of a name, so 5000 times 'n' gives the same one
    // as "nnnn".
    EXPECT_EQ(text->m_nUID, MakeUID("nnnn"));
    EXPECT_EQ(std::strlen(text->m_szText), 258u);
    EXPECT_EQ(std::string(text->m_szText), accents.substr(0, 258));
    EXPECT_EQ(std::strlen(text->m_pTextDC->m_textRequest.m_szFont), 31u);
    EXPECT_EQ(text->m_strComment.size(), 255u);
    EXPECT_EQ(text->m_nParentUID, 0u) << "no such parent: the link is dropped";
}

TEST_F(Layout, EveryPrefixOfALayoutReadsSafely) {
    const std::string full =
        "*UI2_FORMAT 1\n*WIN_UI \"w\" { *TM_WH 300 200 *FULLSCREEN_WH 960 640 *PIVOT 1 1 }\n"
        "*WIDGET_PICTURE 'pic' { *TM_XY 1 2 *IMG_STANDARD \"pic.png\" { *TM_XY 1 1 *KEY { *ALPHA 1 } }"
        " *SPRITE 0 0 2 2 }\n"
        "*WIDGET_SLIDER 'sld' { *TM_WH 100 10 *WIDGET_BUTTON 'k' { *TM_WH 10 10 } }\n"
        "*WIDGET_TEXT_DC 'txt' { *TM_WH 40 20 *TXT_SHADOW 1 ( 1 1 ) *TXT_PRINT \"hi\" }\n"
        "*WIDGET_ASCII 'asc' { *ASCII_ORIGIN '0' *NODE_PARENT 'pic' }\n";
    // ReadUI2 works from memory and has no path to take a folder from. This object keeps the test
    // folder current while it lives, so "pic.png" can be found in the loop.
    const CDirectory here(folder.write("prefix.ui2", "").c_str());
    // Going byte by byte, from the empty text to the whole, cuts the layout once at each place:
    // within tags, numbers, quotes and nested blocks.
    for (size_t n = 0; n <= full.size(); ++n) {
        RecordingWindow target;
        CIOmemory io;
        io.SetBuffer(full.data(), static_cast<int>(n));
        const int count = target.ReadUI2(io);
        // The format tag has 11 characters. Shorter prefixes may be refused with -1, but from 11
        // on the layout has to be accepted. The upper limit of 4 is the picture, slider, text and
        // ascii widgets; the slider's knob is not counted.
        EXPECT_GE(count, n < 11 ? -1 : 0) << n;
        EXPECT_LE(count, 4) << n;
    }
}

TEST_F(Layout, LoadingMakesTheLayoutsFolderCurrentAndRestoresIt) {
    // A folder without the picture: a loader that did not switch to the layout's own folder would
    // find no image, and one that did not switch back would fail the last check.
    CDirectory::GetCurrent() = "/nowhere";
    // LayoutFolder::write does not create folders, so "ui" has to exist before the layout is
    // written into it.
    fs::create_directories(folder.path() / "ui");
    fs::copy_file(folder.path() / "pic.png", folder.path() / "ui" / "pic.png");
    const std::string file =
        folder.write("ui/menu.ui2", "*UI2_FORMAT 1 *WIDGET_PICTURE 'p' { *IMG_STANDARD \"pic.png\" { } }");
    ASSERT_EQ(window.LoadUI2(file.c_str()), 1);
    EXPECT_NE(window.GetWidgetBodyImage(MakeUID("p")), nullptr);
    EXPECT_EQ(CDirectory::GetCurrent(), "/nowhere");
}

TEST_F(Layout, TheConstructorReadsTheLayoutFile) {
    const std::string file = folder.write("ctor.ui2", "*UI2_FORMAT 1 *WIDGET_BUTTON 'ok' { *TM_WH 8 8 }");
    CWinUI loaded(file.c_str());
    EXPECT_NE(loaded.GetWidget(MakeUID("ok")), nullptr);
    // A constructor returns no result, so a file that cannot be read shows as a window without
    // widgets.
    CWinUI missing((folder.path() / "nothing.ui2").c_str());
    EXPECT_TRUE(missing.m_children.empty());
}

}  // namespace
}  // namespace Hollo3D
