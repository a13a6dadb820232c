// Layout windows: the extension picks the reader, and the UI editor's JSON nodes become engine
// widgets (UIDs from names, sizes from textures, anchors and the upward y turned into window
// places, children moved by their parent) matching the same screen written as ui2.

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/io/CDirectory.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/CWinLumoUI.h"
#include "game3d/ui/tests/LayoutFolder.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>

namespace Hollo3D {
namespace {

using testing::LayoutFolder;
using testing::WindowRig;

// A document of design size 800 x 600 whose root holds the given children.
std::string lumoDocument(const std::string& children) {
    // The line with // is inside the raw string and so part of the JSON, which makes the tests
    // using this document rely on the reader accepting comments. The root's own position, (400,
    // 300), is not added to its children: a button at x 200 is expected near 200, not 600.
    return R"({ "version": "1.2.0", "designWidth": 800, "designHeight": 600,
               // the editor's root
               "nodeTree": { "classname": "Layer", "options": { "x": 400, "y": 300 }, "children": [)" +
           children + "] } }";
}

// A node of the class with the options (without braces) and children.
std::string lumoNode(const char* classname, const std::string& options, const std::string& children = "") {
    // The pieces are joined as they are, without escaping. Options need their own quotes, and the
    // caller puts the commas between several children.
    return std::string(R"({ "classname": ")") + classname + R"(", "options": { )" + options + R"( }, "children": [)" +
           children + "] }";
}

// The window starts empty, as its constructor gets no file name, and is filled by load. Since the
// loader prints its version line and warnings to standard output, load captures them into printed,
// where tests can compare the complete text.
class LumoLayout : public ::testing::Test {
protected:
    ~LumoLayout() override { CDirectory::ResetCurrentForTesting(); }

    int load(const std::string& document) {
        ::testing::internal::CaptureStdout();
        // The name's ".json" ending is what sends the text to the JSON reader.
        const int result = window.LoadLayout(folder.write("screen.json", document).c_str());
        printed = ::testing::internal::GetCapturedStdout();
        return result;
    }
    // Gives a reference so that checks can use the widget directly. When the UID is missing, it
    // records a failure and returns one shared empty widget, so the test runs on without touching
    // a null pointer.
    CWidget& child(const char* uid) {
        CWidget* widget = window.GetWidget(MakeUID(uid));
        EXPECT_NE(widget, nullptr) << uid;
        static CWidget none(nullptr);
        return widget != nullptr ? *widget : none;
    }

    LayoutFolder folder;
    WindowRig rig;
    CWinLumoUI window{nullptr};
    std::string printed;
};

TEST_F(LumoLayout, TheExtensionPicksTheReader) {
    const std::string ui2 = "*UI2_FORMAT 1 *WIDGET_PICTURE 'a' { }";
    const std::string json = lumoDocument(lumoNode("ImageView", R"("name": "a", "visible": true)"));
    struct Case {
        const char* name;
        // Literals in the table become temporary strings bound to this reference. Brace
        // initialisation of a plain struct keeps them alive as long as the table; with a
        // constructor in Case they would be gone before the loop.
        const std::string& text;
        int result;
    };
    // The ending is compared with regard to case, so "a.UI2" is refused although its text is good,
    // as are an unknown ending and none at all. JSON that breaks off, or whose outermost value is
    // an array and not an object, gives -1 too.
    const Case cases[] = {
        {"a.ui2", ui2, 1},        {"a.UI2", ui2, -1},  {"a.txt", ui2, -1},
        {"noextension", ui2, -1}, {"a.json", json, 1}, {"b.json", "{ \"designWidth\": ", -1},
        {"c.json", "[1, 2]", -1},
    };
    for (const Case& c : cases) {
        // The constructor cannot report a result, so it is judged by its widgets; a second window
        // then loads the same file to check the number.
        CWinLumoUI target(folder.write(c.name, c.text).c_str());
        EXPECT_EQ(target.m_children.size(), static_cast<size_t>(c.result < 0 ? 0 : c.result)) << c.name;
        CWinLumoUI again(nullptr);
        EXPECT_EQ(again.LoadLayout((folder.path() / c.name).c_str()), c.result) << c.name;
    }
    EXPECT_EQ(window.LoadLayout(nullptr), -1);
    EXPECT_EQ(window.LoadLayout((folder.path() / "missing.json").c_str()), -1);
}

TEST_F(LumoLayout, AButtonTakesItsNameAndItsTexturesSize) {
    CDirectory::GetCurrent() = "/elsewhere";
    ASSERT_EQ(load(lumoDocument(lumoNode("Button", R"("name": "b_iYes", "x": 200, "y": 100, "width": 0, "height": 0,
                 "touchAble": true, "visible": true, "normalData": { "path": "pic.png" })") +
                                "," + lumoNode("ImageView", R"("name": "hid")"))),
              2);
    EXPECT_EQ(printed, "Lumo-Studio UI Version 1.2.0\n");
    EXPECT_EQ(CDirectory::GetCurrent(), "/elsewhere");
    EXPECT_EQ(window.m_nDesignWidth, 800);
    EXPECT_EQ(window.m_nHeight, 600);
    // "b_iYes" is cut to its first four characters to make the UID.
    CWidget& button = child("b_iY");
    EXPECT_EQ(button.m_nType, CWidget::kTagButton);
    // The node's width and height are 0, so the size of the picture, 128 x 128, is used.
    EXPECT_EQ(button.m_nWidth, 128);
    EXPECT_EQ(button.m_nHeight, 128);
    // Anchor (0.5, 0.5): the corner half a size left of x and above y, y counted from the bottom.
    EXPECT_FLOAT_EQ(button.m_fX, 136.0f);
    // x is 200 - 0.5 * 128 = 136. For y, counted downwards in the window, it is 600 - 100 - 0.5 *
    // 128 = 436.
    EXPECT_FLOAT_EQ(button.m_fY, 436.0f);
    EXPECT_NE(button.m_nFlags & CWidget::WIDGET_TOUCHABLE, 0u);
    EXPECT_NE(button.m_nFlags & CWidget::WIDGET_VISIBLE, 0u);
    ASSERT_NE(button.GetBodyImage(), nullptr);
    // The pivot is the anchor times the size: 0.5 * 128 = 64.
    EXPECT_FLOAT_EQ(button.GetBodyImage()->m_fPivotX, 64.0f);
    EXPECT_EQ(child("hid").m_nFlags & (CWidget::WIDGET_VISIBLE | CWidget::WIDGET_TOUCHABLE), 0u)
        << "no \"visible\": hidden";
    // The reverse of a ui2 file, where the first widget is at the front.
    EXPECT_EQ(window.m_children.front(), &child("hid")) << "later nodes in front";
}

TEST_F(LumoLayout, ATakenNameMovesToTheNextCode) {
    ASSERT_EQ(load(lumoDocument(lumoNode("ImageView", R"("name": "same")") + "," +
                                lumoNode("Sprite", R"("name": "same")") + "," + lumoNode("Panel", R"("name": "ab")"))),
              3);
    EXPECT_NE(window.GetWidget(MakeUID("same")), nullptr);
    // The first character is the lowest byte of the UID: 's' is the 73 at the end of 0x656d6173.
    // Adding 1 makes it 't', so the second "same" is found as "tame". This differs from ui2, where
    // both widgets keep the same UID.
    EXPECT_NE(window.GetWidget(MakeUID("same") + 1), nullptr);
    EXPECT_NE(window.GetWidget(MakeUID("tame")), nullptr) << "the first character one code higher";
    EXPECT_NE(window.GetWidget(MakeUID("ab")), nullptr) << "a short name is padded with zero bytes";
    EXPECT_EQ(printed,
              "Lumo-Studio UI Version 1.2.0\n"
              "\t*** Warning Load json: UID(0x656d6173)'same' already exsited!\n");
}

TEST_F(LumoLayout, LabelsAreStyledAndTextFieldsIgnoreTheAlignment) {
    ASSERT_EQ(
        load(lumoDocument(
            lumoNode("Label", R"("name": "lab", "width": 200, "height": 30, "fontSize": 0, "hAlignment": 2,
                         "colorR": 0, "colorG": 51, "text": "Ready")") +
            "," +
            lumoNode("TextField", R"("name": "fld", "width": 200, "height": 30, "fontSize": 12, "hAlignment": 2)") +
            "," + lumoNode("Label", R"("name": "nil", "width": 0, "height": 30, "text": "x")"))),
        3);
    auto& label = static_cast<CWidgetText&>(child("lab"));
    ASSERT_NE(label.m_pTextDC, nullptr);
    const STextRequest& style = label.m_pTextDC->m_textRequest;
    // A font size of 0 is replaced with 20; the text field's 12 below is used as given.
    EXPECT_FLOAT_EQ(style.m_fFontSize, 20.0f);
    EXPECT_EQ(style.m_nFlags, STextRequest::TEXT_RIGHT);
    EXPECT_FLOAT_EQ(style.m_vColor[0], 0.0f);
    // Colours run from 0 to 255 in the JSON: 51 / 255 = 0.2. The blue part is not written and
    // counts as full, 1.
    EXPECT_FLOAT_EQ(style.m_vColor[1], 0.2f);
    EXPECT_FLOAT_EQ(style.m_vColor[2], 1.0f);
    EXPECT_EQ(label.m_pTextDC->m_nLines, 0);
    auto& field = static_cast<CWidgetText&>(child("fld"));
    ASSERT_NE(field.m_pTextDC, nullptr);
    // The same "hAlignment" of 2 that set TEXT_RIGHT on the label leaves a text field without
    // flags.
    EXPECT_EQ(field.m_pTextDC->m_textRequest.m_nFlags, 0u);
    EXPECT_FLOAT_EQ(field.m_pTextDC->m_textRequest.m_fFontSize, 12.0f);
    // With a width of 0 no drawer is made, so code using such a label has to expect null.
    EXPECT_EQ(static_cast<CWidgetText&>(child("nil")).m_pTextDC, nullptr);
}

TEST_F(LumoLayout, ANegativeScaleMirrorsThePictureAndKeepsTheSizePositive) {
    ASSERT_EQ(load(lumoDocument(lumoNode("ImageView", R"("name": "flip", "width": 100, "height": 40, "scaleX": -1,
                 "anchorPointX": 0, "anchorPointY": 0, "fileNameData": { "path": "pic.png" })"))),
              1);
    CWidget& picture = child("flip");
    // The size takes the amount of the scale, 100 * 1 = 100, and the image key takes its sign. A
    // negative width would turn the widget's rectangle inside out.
    EXPECT_EQ(picture.m_nWidth, 100);
    EXPECT_EQ(picture.m_nHeight, 40);
    ASSERT_NE(picture.GetBodyImage(), nullptr);
    EXPECT_FLOAT_EQ(picture.GetBodyImage()->m_key.scaleX, -1.0f);
    EXPECT_FLOAT_EQ(picture.GetBodyImage()->m_key.scaleY, 1.0f);
}

// The same 20 x 20 node alone, under a panel at (100, 50), under a list view, and as a grandchild.
TEST_F(LumoLayout, NumbersBeyondTheIntRangeAreHeldToIt) {
    ASSERT_EQ(
        load(lumoDocument(
            lumoNode("ImageView", R"("name": "big", "width": 1e300, "height": 4294967296, "x": -1e20, "y": 7.9)") +
            "," + lumoNode("ImageView", R"("name": "wide", "width": 2000000000, "height": 10, "scaleX": 1e30)"))),
        2);
    // Converting a double beyond the int range is undefined in C++, so the value has to be limited
    // first. 4294967296 is 2 to the power 32, which would become 0 if it were just cut to 32 bits.
    EXPECT_EQ(child("big").m_nWidth, INT_MAX);
    EXPECT_EQ(child("big").m_nHeight, INT_MAX);
    // 2000000000 still fits into an int; it passes the limit only when multiplied by the scale of
    // 1e30. The limit therefore has to be applied after scaling.
    EXPECT_EQ(child("wide").m_nWidth, INT_MAX);
    EXPECT_EQ(child("wide").m_nHeight, 10);
}

TEST_F(LumoLayout, ChildrenMoveByTheirOwnParentOnly) {
    const auto node = [](const char* name, const std::string& children = "") {
        return lumoNode("ImageView",
                        std::string(R"("name": ")") + name + R"(", "x": 30, "y": 40, "width": 20, "height": 20)",
                        children);
    };
    // Five widgets come out: lone, pan, kid, gkid and item. The list view makes none itself, and
    // the array, the number and the string among the children are passed over.
    ASSERT_EQ(load(lumoDocument(node("lone") + "," +
                                lumoNode("Panel", R"("name": "pan", "x": 100, "y": 50, "width": 10, "height": 10)",
                                         node("kid", node("gkid"))) +
                                "," + lumoNode("ListView", R"("name": "list", "x": 100, "y": 50)", node("item")) + "," +
                                R"([1], 7, "stray")")),
              5);
    const CWidget& lone = child("lone");
    EXPECT_FLOAT_EQ(child("kid").m_fX, lone.m_fX + 100.0f);
    // The panel lies 50 up from the bottom, so its child moves up too, which is minus 50 in the
    // window's downward y.
    EXPECT_FLOAT_EQ(child("kid").m_fY, lone.m_fY - 50.0f);
    // The grandchild moves by its direct parent's 30 and 40. The panel's 100 and 50 are not added
    // on top, so offsets do not accumulate down the tree.
    EXPECT_FLOAT_EQ(child("gkid").m_fX, lone.m_fX + 30.0f);
    EXPECT_FLOAT_EQ(child("gkid").m_fY, lone.m_fY - 40.0f);
    EXPECT_EQ(window.GetWidget(MakeUID("list")), nullptr);
    // The list view's children are kept but not moved by its 100 and 50.
    EXPECT_FLOAT_EQ(child("item").m_fX, lone.m_fX);
    EXPECT_FLOAT_EQ(child("item").m_fY, lone.m_fY);
}

TEST_F(LumoLayout, MalformedMembersReadAsEmpty) {
    const std::string longName(5000, 'q');
    // Each member here has the wrong type somewhere: a number for the version, text for a width,
    // an array for options, an object for children. The load must still succeed, with such values
    // read as empty text, 0 or no children.
    ASSERT_EQ(load(R"({ "version": 3, "designWidth": "wide", "designHeight": 600, "nodeTree": { "children": [)" +
                   lumoNode("Button", R"("name": ")" + longName + R"(", "width": [], "normalData": { "path": 5 })") +
                   "," + R"({ "classname": "Panel", "options": [1], "children": { "a": 1 } })" + "] } }"),
              2);
    EXPECT_EQ(printed, "Lumo-Studio UI Version \n");
    EXPECT_EQ(window.m_nWidth, 0);
    // Neither source gives a size: "width" is an array, and the picture's path is a number, so
    // there is no texture to measure.
    EXPECT_EQ(child("qqqq").m_nWidth, 0);
    EXPECT_NE(window.GetWidget(0), nullptr) << "a panel without options has the empty name";
}

// One screen written both ways: the same rectangles and image places.
TEST_F(LumoLayout, AScreenGivesTheSameWidgetsAsUi2AndAsJson) {
    // 'ok' is anchored at its top left corner, so its window place is x 100 and y 600 - 500 = 100.
    // 'logo' is anchored in its middle: 400 - 64 = 336 and 600 - 300 - 64 = 236.
    ASSERT_EQ(load(lumoDocument(lumoNode("Button", R"("name": "ok", "x": 100, "y": 500, "width": 64, "height": 32,
                 "anchorPointX": 0, "anchorPointY": 1, "visible": true, "touchAble": true,
                 "normalData": { "path": "pic.png" })") +
                                "," + lumoNode("ImageView", R"("name": "logo", "x": 400, "y": 300, "width": 128,
                 "height": 128, "visible": true, "fileNameData": { "path": "pic.png" })"))),
              2);
    // The widgets are written in the opposite order, as the JSON reader puts later nodes in front.
    // 'ok' needs *PIVOT 0 32, its anchor (0, 1) times 64 x 32; 'logo' needs none, because an image
    // with a position alone gets the middle, 64, as the JSON anchor does.
    CWinLumoUI twin(
        folder
            .write("screen.ui2",
                   "*UI2_FORMAT 1 *WIN_UI \"twin\" { *TM_WH 800 600 *FULLSCREEN_WH 800 600 }\n"
                   "*WIDGET_PICTURE 'logo' { *TM_XY 336 236 *TM_WH 128 128 *IMG_STANDARD \"pic.png\" { *TM_XY 0 0 } }\n"
                   "*WIDGET_BUTTON 'ok' { *TM_XY 100 100 *TM_WH 64 32\n"
                   "  *IMG_STANDARD \"pic.png\" { *TM_XY 0 0 *PIVOT 0 32 } }\n")
            .c_str());
    ASSERT_EQ(twin.m_children.size(), 2u);
    for (const char* uid : {"ok", "logo"}) {
        const CWidget& json = child(uid);
        const CWidget* ui2 = twin.GetWidget(MakeUID(uid));
        ASSERT_NE(ui2, nullptr) << uid;
        EXPECT_FLOAT_EQ(json.m_fX, ui2->m_fX) << uid;
        EXPECT_FLOAT_EQ(json.m_fY, ui2->m_fY) << uid;
        EXPECT_EQ(json.m_nWidth, ui2->m_nWidth) << uid;
        EXPECT_EQ(json.m_nHeight, ui2->m_nHeight) << uid;
        CBodyImage* a = window.GetWidgetBodyImage(MakeUID(uid));
        CBodyImage* b = twin.GetWidgetBodyImage(MakeUID(uid));
        ASSERT_TRUE(a != nullptr && b != nullptr) << uid;
        EXPECT_FLOAT_EQ(a->m_fX, b->m_fX) << uid;
        EXPECT_FLOAT_EQ(a->m_fY, b->m_fY) << uid;
        EXPECT_FLOAT_EQ(a->m_fPivotX, b->m_fPivotX) << uid;
        EXPECT_FLOAT_EQ(a->m_fPivotY, b->m_fPivotY) << uid;
    }
    EXPECT_EQ(window.m_children, (CWinUI::ChildList{&child("logo"), &child("ok")}));
}

TEST_F(LumoLayout, EveryPrefixOfADocumentLoadsSafely) {
    const std::string full = lumoDocument(
        lumoNode("Panel", R"("name": "pan", "x": 100, "y": 50, "backGroundImageData": { "path": "pic.png" })",
                 lumoNode("CheckBox", R"("name": "chk", "selectedState": true, "visible": true)") + "," +
                     lumoNode("LoadingBar", R"("name": "bar", "textureData": { "path": "gone.png" })")) +
        "," + lumoNode("Label", R"("name": "lab", "width": 50, "height": 20, "text": "hi")"));
    folder.write("prefix.json", "");
    // LoadJson is given text and no path, so the folder with pic.png is made current here for the
    // whole test.
    const CDirectory here((folder.path() / "prefix.json").c_str());
    // Steps of 3 bytes keep the number of loads down. The full text is never reached in the loop,
    // and a shorter one lacks at least the last closing brace, so -1 is right for all of them.
    for (size_t n = 0; n < full.size(); n += 3) {
        CWinLumoUI target(nullptr);
        ::testing::internal::CaptureStdout();
        const int result = target.LoadJson(full.substr(0, n));
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, -1) << n;
    }
    ::testing::internal::CaptureStdout();
    // The widgets are pan, chk, bar and lab; the missing gone.png does not cost the loading bar
    // its widget.
    EXPECT_EQ(window.LoadJson(full), 4);
    ::testing::internal::GetCapturedStdout();
    // "selectedState" arrives as the checked flag.
    EXPECT_NE(child("chk").m_nFlags & CWidget::WIDGET_CHECKED, 0u);
}

}  // namespace
}  // namespace Hollo3D
