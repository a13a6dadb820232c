// The panel on the recording GL: the stencil calls of one frame of nested clipping panels, the
// clipping switches and rectangles, the background renderers, the lazy layout pass, touches outside
// a clipping panel, cloning and the factory.

#include "engine/2d/DrawNode.h"
#include "engine/2d/LayerColor.h"
#include "engine/2d/LayerGradient.h"
#include "engine/2d/Sprite.h"
#include "engine/base/ObjectFactory.h"
#include "engine/renderer/Texture2D.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/tests/LayoutTestProbe.h"
#include "engine/ui/tests/NineCellImage.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::LayoutTestProbe;
using testing::wh;
using testing::xy;

// Exercises panels against a recording GL, where a test builds a small tree under the scene, calls
// tick() to run a frame, and then inspects the recorded calls, the panel's getters or its
// protected children. Rectangles are flattened to x, y, width, height arrays for comparison.
// Background renderers are looked up among the protected children by z-order, while the stencil
// node and the count of layout managers are reached through LayoutTestProbe. Tests that count
// calls or passes first let a frame settle the initial work and then reset the record or counter.
std::array<float, 4> box(const Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

class LayoutTest : public testing::WidgetFixture {
protected:
    void SetUp() override {
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 2048);  // read as the director starts: images load
        WidgetFixture::SetUp();
    }

    // A panel of `size` at `position` (its lower left corner) under `parent`.
    template <class Panel = Layout>
    Panel* panel(Node* parent, Vec2 position, Size size) {
        // The template argument lets a test ask for LayoutTestProbe where it needs the probe's
        // extra accessors. Clipping is left off, so each test turns it on and picks the type
        // itself. The position names the lower left corner because a panel's anchor starts at (0,
        // 0), which the factory test checks.
        Panel* layout = Panel::create();
        layout->setContentSize(size);
        layout->setPosition(position);
        parent->addChild(layout);
        return layout;
    }

    // The nine-cell picture (90x30) as a file of its own.
    std::string ninePng() {
        // The process id keeps test processes that share a temporary directory from writing over
        // each other's picture. Repeated calls within one process give the same path.
        const std::filesystem::path path =
            std::filesystem::path(::testing::TempDir()) / ("layout-nine-" + std::to_string(::getpid()) + ".png");
        extension::testing::writeNineCellPng(path);
        return path.string();
    }

    // The panel's protected children at z-order `z`.
    static std::vector<Node*> protectedAt(Layout* layout, int z) {
        // The result is empty when nothing sits at that z-order. Callers therefore either assert
        // the size before indexing or use at(0), which throws and fails the test instead of
        // reading past the end.
        std::vector<Node*> found;
        for (Node* child : layout->getProtectedChildren()) {
            if (child->getLocalZOrder() == z) {
                found.push_back(child);
            }
        }
        return found;
    }
};

// The calls that make and undo stencil layers, with each draw named by what it draws.
std::vector<std::string> stencilCalls(const std::vector<std::string>& calls) {
    // These are prefixes, not whole calls: the last one stops before the final digit so that it
    // takes in the whole run of stencil state queries from 0xB92 to 0xB98. Calls matching neither
    // a prefix nor a draw shape are dropped, so buffer or program changes don't disturb the
    // expected list.
    static const char* const kept[] = {"glStencil",   "glIsEnabled(0xB90)", "glEnable(0xB90)",   "glDisable(0xB90)",
                                       "glDepthMask", "glGetBooleanv",      "glGetIntegerv(0xB9"};
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // rfind with position 0 can only match at the start of the string, which makes it a
        // starts-with test. The draws are told apart by primitive mode: a four-vertex fan is the
        // full-screen quad, triangles are the stencil shape and a four-vertex strip is a colour
        // layer.
        if (call.rfind("glDrawArrays(0x6, 0, 4)", 0) == 0) {
            found.push_back("full-screen quad");
        } else if (call.rfind("glDrawArrays(0x4,", 0) == 0) {
            found.push_back("stencil shape");
        } else if (call.rfind("glDrawArrays(0x5, 0, 4)", 0) == 0) {
            found.push_back("colour layer");
        } else {
            for (const char* prefix : kept) {
                if (call.rfind(prefix, 0) == 0) {
                    found.push_back(call);
                    break;
                }
            }
        }
    }
    return found;
}

// Compares the complete ordered list of stencil calls for two nested panels, then reads the GL
// state itself to see that the frame left it as it found it. Because order is part of the check,
// any added, dropped or moved stencil call in the panel's drawing has to be reflected here.
TEST_F(LayoutTest, NestedStencilPanelsTakeTheirOwnBitsAndPutTheStateBack) {
    Layout* outer = panel(scene, Vec2(50, 50), Size(200, 150));
    outer->setClippingEnabled(true);
    Layout* inner = panel(outer, Vec2(100, 50), Size(200, 150));
    inner->setClippingEnabled(true);
    LayerColor* fill = LayerColor::create();
    fill->initWithColor(Color4B(255, 0, 0, 255), 480, 320);
    inner->addChild(fill);
    // The first frame is run and its calls discarded, so the list below describes the second frame
    // alone.
    tick();
    gl.clearCalls();
    tick();

    // Each panel reads the test switch, write mask, function, reference, value mask and the three
    // operations before it enables the test. The queries must come first, since they are what the
    // panel later puts back.
    const std::vector<std::string> saves = {"glIsEnabled(0xB90)",   "glGetIntegerv(0xB98)", "glGetIntegerv(0xB92)",
                                            "glGetIntegerv(0xB97)", "glGetIntegerv(0xB93)", "glGetIntegerv(0xB94)",
                                            "glGetIntegerv(0xB95)", "glGetIntegerv(0xB96)", "glEnable(0xB90)"};
    std::vector<std::string> want;
    auto add = [&want](const std::vector<std::string>& calls) { want.insert(want.end(), calls.begin(), calls.end()); };
    // The outer panel: bit 1.
    add(saves);
    // GL_NEVER (0x200) makes every fragment fail, so the drawing touches only the stencil, through
    // the fail operation. The quad zeroes the panel's bit over the whole view, then the shape
    // replaces it with 1 inside the panel. Depth writes are off meanwhile. Afterwards GL_EQUAL
    // (0x202) lets children draw only where the bit is set, and the keep operations leave the
    // stencil alone.
    add({"glStencilMask(0x1)", "glGetBooleanv(0xB72)", "glDepthMask(0)", "glStencilFunc(0x200, 1, 0x1)",
         "glStencilOp(0x0, 0x1E00, 0x1E00)", "full-screen quad", "glStencilFunc(0x200, 1, 0x1)",
         "glStencilOp(0x1E01, 0x1E00, 0x1E00)", "stencil shape", "glDepthMask(1)", "glStencilFunc(0x202, 1, 0x1)",
         "glStencilOp(0x1E00, 0x1E00, 0x1E00)"});
    // The inner panel: bit 2, drawing where bits 1 and 2 are set.
    add(saves);
    // Write mask 0x2 confines the clearing and shaping to the inner panel's bit, so the outer
    // panel's bit survives. Children are then tested against 1 | 2 = 3 under mask 3, which passes
    // only where both shapes were drawn, that is, in their intersection.
    add({"glStencilMask(0x2)", "glGetBooleanv(0xB72)", "glDepthMask(0)", "glStencilFunc(0x200, 2, 0x2)",
         "glStencilOp(0x0, 0x1E00, 0x1E00)", "full-screen quad", "glStencilFunc(0x200, 2, 0x2)",
         "glStencilOp(0x1E01, 0x1E00, 0x1E00)", "stencil shape", "glDepthMask(1)", "glStencilFunc(0x202, 3, 0x3)",
         "glStencilOp(0x1E00, 0x1E00, 0x1E00)", "colour layer"});
    // The inner panel restores the outer's layer, the outer the state before it.
    add({"glStencilFunc(0x202, 1, 0x1)", "glStencilOp(0x1E00, 0x1E00, 0x1E00)", "glStencilMask(0x1)"});
    // Only the outer panel found the stencil test switched off, so only it disables the test
    // again; the inner one found it on and leaves it on.
    add({"glStencilFunc(0x207, 0, 0xFFFFFFFF)", "glStencilOp(0x1E00, 0x1E00, 0x1E00)", "glStencilMask(0xFFFFFFFF)",
         "glDisable(0xB90)"});
    EXPECT_THAT(stencilCalls(gl.calls()), ElementsAreArray(want));

    const plat::gl::GLFunctions& api = plat::gl::api();
    EXPECT_EQ(api.glIsEnabled(GL_STENCIL_TEST), GL_FALSE);
    for (GLenum name : {GL_STENCIL_WRITEMASK, GL_STENCIL_VALUE_MASK}) {
        // The starting value differs from the expected one, so a query that wrote nothing would
        // fail. An all-ones mask read back as a signed integer is -1.
        GLint value = 0;
        api.glGetIntegerv(name, &value);
        EXPECT_EQ(value, -1) << name;
    }
    for (auto [name, initial] : {std::pair<GLenum, GLint>{GL_STENCIL_FUNC, GL_ALWAYS},
                                 {GL_STENCIL_REF, 0},
                                 {GL_STENCIL_FAIL, GL_KEEP},
                                 {GL_STENCIL_PASS_DEPTH_FAIL, GL_KEEP},
                                 {GL_STENCIL_PASS_DEPTH_PASS, GL_KEEP}}) {
        // None of the expected values is -2, so a query that leaves the variable untouched can't
        // pass by accident.
        GLint value = -2;
        api.glGetIntegerv(name, &value);
        EXPECT_EQ(value, initial) << name;
    }
    GLboolean depthMask = GL_FALSE;
    api.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_EQ(Layout::getCurrentStencilLayer(), -1);
}

// Goes through the switches in both orders: type changed while clipping is on, and type chosen
// while clipping is off. The stencil node should exist exactly while clipping is enabled with the
// STENCIL type, which is the type a new panel starts with.
TEST_F(LayoutTest, ClippingTypeSwitchesMakeAndDropTheStencilNode) {
    auto* layout = panel<LayoutTestProbe>(scene, Vec2::ZERO, Size(100, 60));
    EXPECT_EQ(layout->stencil(), nullptr);  // off
    layout->setClippingEnabled(true);
    DrawNode* first = layout->stencil();
    ASSERT_NE(first, nullptr);
    // The panel is already in the scene when clipping is turned on, so the new node has to be
    // entered at once; it can't wait for the panel's own entry. The same goes for its shape, as
    // the panel's size was set earlier.
    EXPECT_TRUE(first->isRunning());
    EXPECT_GT(first->getBufferCount(), 0);  // shaped to the panel

    // The panel lets go of its node here, so the pointer in first is not used again and later
    // checks ask for stencil() afresh.
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_EQ(layout->stencil(), nullptr);
    EXPECT_TRUE(layout->isClippingEnabled());
    layout->setClippingType(Layout::ClippingType::STENCIL);
    ASSERT_NE(layout->stencil(), nullptr);
    EXPECT_TRUE(layout->stencil()->isRunning());
    EXPECT_GT(layout->stencil()->getBufferCount(), 0);

    layout->setClippingEnabled(false);
    EXPECT_EQ(layout->stencil(), nullptr);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setClippingEnabled(true);  // scissor panels need no stencil node
    EXPECT_EQ(layout->stencil(), nullptr);
}

// Rectangles in world points: the panel's own, cut to the nearest clipping panel reached through
// panels only.
TEST_F(LayoutTest, ScissorRectanglesFollowThePanelAndItsClippingAncestor) {
    // build makes the ancestors under root and returns the panel to be measured; the loop then
    // turns on scissor clipping for it. rect is the expected x, y, width and height, and name
    // labels a failure.
    struct Case {
        const char* name;
        std::function<Layout*(Node* root)> build;
        std::array<float, 4> rect;
    };
    const std::vector<Case> cases = {
        {"alone", [this](Node* root) { return panel(root, Vec2(100, 50), Size(120, 80)); }, {100, 50, 120, 80}},
        {"centred anchor: the drawn rectangle",
         [this](Node* root) {
             // The anchor moves the rectangle by half its size: 240 - 50 = 190 and 160 - 30 = 130.
             Layout* layout = panel(root, Vec2(240, 160), Size(100, 60));
             layout->setAnchorPoint(Vec2(0.5f, 0.5f));
             return layout;
         },
         {190, 130, 100, 60}},
        {"scaled twice",
         [this](Node* root) {
             // With the anchor at the lower left corner, scaling leaves the origin at (10, 20) and
             // doubles 50x40 to 100x80.
             Layout* layout = panel(root, Vec2(10, 20), Size(50, 40));
             layout->setScale(2);
             return layout;
         },
         {10, 20, 100, 80}},
        {"overhanging its clipping parent on all four sides",
         [this](Node* root) {
             // In world points the child spans 90..240 by 40..170 and the parent 100..220 by
             // 60..140, so the cut leaves exactly the parent's rectangle.
             Layout* parent = panel(root, Vec2(100, 60), Size(120, 80));
             parent->setClippingEnabled(true);
             parent->setClippingType(Layout::ClippingType::SCISSOR);
             return panel(parent, Vec2(-10, -20), Size(150, 130));
         },
         {100, 60, 120, 80}},
        {"inside, then past the right and top edges of a clipping grandparent",
         [this](Node* root) {
             // The grandparent keeps the default stencil type, yet its rectangle still cuts a
             // scissor panel below it. The measured panel starts at (130, 100) and is cut at 220
             // and 140, leaving 90x40.
             Layout* grandparent = panel(root, Vec2(100, 60), Size(120, 80));
             grandparent->setClippingEnabled(true);
             Layout* parent = panel(grandparent, Vec2(0, 0), Size(20, 20));  // does not clip
             return panel(parent, Vec2(30, 40), Size(200, 200));
         },
         {130, 100, 90, 40}},
        {"beyond its clipping parent: nothing",
         [this](Node* root) {
             // The panel spans 300..350 across while the parent ends at 220, so the width comes
             // out as 0 and not as a negative number. The height stays 50, because 60..110 lies
             // within the parent's 60..140.
             Layout* parent = panel(root, Vec2(100, 60), Size(120, 80));
             parent->setClippingEnabled(true);
             return panel(parent, Vec2(200, 0), Size(50, 50));
         },
         {300, 60, 0, 50}},
        {"a plain node between it and a clipping panel",
         [this](Node* root) {
             // The upward search ends at the first parent that isn't a panel, so the rectangle
             // keeps its full 300x200 at (100 - 50, 60 - 50).
             Layout* far = panel(root, Vec2(100, 60), Size(120, 80));
             far->setClippingEnabled(true);
             Node* plain = Node::create();
             far->addChild(plain);
             return panel(plain, Vec2(-50, -50), Size(300, 200));
         },
         {50, 10, 300, 200}},
    };
    for (const Case& c : cases) {
        Node* root = Node::create();
        scene->addChild(root);
        Layout* layout = c.build(root);
        layout->setClippingEnabled(true);
        layout->setClippingType(Layout::ClippingType::SCISSOR);
        // No frame is run between building the tree and this call, so the rectangle must be worked
        // out from the current tree on request.
        EXPECT_EQ(box(layout->getClippingRect()), c.rect) << c.name;
        root->removeFromParent();
    }
}

// Guards against a panel holding on to the clipping parent it found earlier. After the move that
// parent no longer exists, so a kept pointer would be read after its object was freed.
TEST_F(LayoutTest, APanelThatLeftItsClippingParentNoLongerClipsAgainstIt) {
    Layout* outer = panel(scene, Vec2(100, 100), Size(100, 100));
    outer->setClippingEnabled(true);
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    Layout* moved = panel(outer, Vec2(50, 50), Size(100, 100));
    moved->setClippingEnabled(true);
    moved->setClippingType(Layout::ClippingType::SCISSOR);
    // The frame and the query make the panel clip against outer once before it moves. It spans
    // 150..250 and outer ends at 200, which leaves 50x50.
    tick();
    EXPECT_EQ(box(moved->getClippingRect()), (std::array<float, 4>{150, 150, 50, 50}));

    // Removal drops the parent's reference, so this one keeps the panel alive until plain has
    // taken it; the release below balances it.
    moved->retain();
    moved->removeFromParent();
    outer->removeFromParent();  // the last reference: the panel is gone
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->addChild(moved);
    moved->release();
    gl.clearCalls();
    tick();
    // Exactly one scissor call is expected in the frame, with the full 100x100 size.
    EXPECT_THAT(gl.callsStartingWith("glScissor("), ElementsAre("glScissor(50, 50, 100, 100)"));
    EXPECT_EQ(box(moved->getClippingRect()), (std::array<float, 4>{50, 50, 100, 100}));
}

// The two colour overloads fill separate fields: one colour for SOLID, a start and end pair for
// GRADIENT. They are set while no colour layer exists, so choosing a type must build its layer
// from the stored values. A size of one after each switch shows that the previous layer was
// removed.
TEST_F(LayoutTest, ASecondColourTypeReplacesTheFirstLayer) {
    Layout* layout = panel(scene, Vec2::ZERO, Size(80, 40));
    layout->setBackGroundColor(Color3B(10, 20, 30));
    layout->setBackGroundColor(Color3B(40, 50, 60), Color3B(70, 80, 90));
    layout->setBackGroundColorOpacity(100);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    ASSERT_EQ(layout->getProtectedChildren().size(), 1u);
    auto* solid = dynamic_cast<LayerColor*>(layout->getProtectedChildren()[0]);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(solid->getOpacity(), 100);

    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    ASSERT_EQ(layout->getProtectedChildren().size(), 1u);
    auto* gradient = dynamic_cast<LayerGradient*>(layout->getProtectedChildren()[0]);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getLocalZOrder(), Layout::kBackGroundColorZOrder);
    EXPECT_EQ(gradient->getTag(), Layout::kBackGroundTag);
    EXPECT_EQ(gradient->getStartColor(), Color3B(40, 50, 60));
    EXPECT_EQ(gradient->getEndColor(), Color3B(70, 80, 90));
    // No vector has been set, so this is the default direction.
    EXPECT_EQ(xy(gradient->getVector()), xy(Vec2(0, -1)));
    EXPECT_EQ(wh(gradient->getContentSize()), wh(Size(80, 40)));

    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty());
}

TEST_F(LayoutTest, NineSliceTurnedOnReloadsTheImageWithTheKeptCapInsets) {
    const std::string file = ninePng();
    Layout* layout = panel(scene, Vec2::ZERO, Size(200, 100));
    layout->setBackGroundImage(file);
    layout->setBackGroundImageCapInsets(Rect(5, 3, 20, 4));  // kept while nine-slice is off
    ASSERT_EQ(protectedAt(layout, Layout::kBackGroundImageZOrder).size(), 1u);
    auto* plain = dynamic_cast<Sprite*>(protectedAt(layout, Layout::kBackGroundImageZOrder)[0]);
    ASSERT_NE(plain, nullptr);
    // An ordinary image keeps its natural 90x30 size even though the panel is 200x100.
    EXPECT_EQ(wh(plain->getContentSize()), wh(Size(90, 30)));
    Texture2D* texture = plain->getTexture();
    ASSERT_NE(texture, nullptr);

    layout->setBackGroundImageScale9Enabled(true);
    const std::vector<Node*> images = protectedAt(layout, Layout::kBackGroundImageZOrder);
    ASSERT_EQ(images.size(), 1u);
    auto* nine = dynamic_cast<extension::Scale9Sprite*>(images[0]);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->getTag(), Layout::kBackGroundTag);
    EXPECT_EQ(wh(nine->getOriginalSize()), wh(Size(90, 30)));
    // The insets were given before this sprite existed, so they must have been stored by the panel
    // and applied on the reload.
    EXPECT_EQ(box(nine->getCapInsets()), box(Rect(5, 3, 20, 4)));
    EXPECT_EQ(xy(nine->getPosition()), xy(Vec2(100, 50)));

    layout->setBackGroundImageScale9Enabled(false);
    auto* again = dynamic_cast<Sprite*>(protectedAt(layout, Layout::kBackGroundImageZOrder).at(0));
    ASSERT_NE(again, nullptr);
    // Switching back creates a sprite again from the remembered file name, and it must end up with
    // the very same texture object as the first one.
    EXPECT_EQ(again->getTexture(), texture);
    EXPECT_EQ(wh(again->getContentSize()), wh(Size(90, 30)));
}

// The image and colour layer are made while the panel is 50x50, so the later checks hold only if
// setContentSize() updates existing renderers. The centre of 200x100 is (100, 50) for both kinds
// of image, but only the nine-slice one is stretched to the panel.
TEST_F(LayoutTest, ASizeChangeCentresTheImageAndResizesTheColourLayers) {
    const std::string file = ninePng();
    for (bool nineSlice : {false, true}) {
        Layout* layout = panel(scene, Vec2::ZERO, Size(50, 50));
        layout->setBackGroundImageScale9Enabled(nineSlice);
        layout->setBackGroundImage(file);
        layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        layout->setContentSize(Size(200, 100));

        Node* image = protectedAt(layout, Layout::kBackGroundImageZOrder).at(0);
        EXPECT_EQ(xy(image->getPosition()), xy(Vec2(100, 50))) << nineSlice;
        EXPECT_EQ(wh(image->getContentSize()), wh(nineSlice ? Size(200, 100) : Size(90, 30))) << nineSlice;
        Node* colour = protectedAt(layout, Layout::kBackGroundColorZOrder).at(0);
        EXPECT_EQ(wh(colour->getContentSize()), wh(Size(200, 100))) << nineSlice;
        // The gradient layer is made at 200x100 and must then follow a second change of size, just
        // as the solid layer did.
        layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
        layout->setContentSize(Size(120, 30));
        EXPECT_EQ(wh(protectedAt(layout, Layout::kBackGroundColorZOrder).at(0)->getContentSize()), wh(Size(120, 30)));
        layout->removeFromParent();
    }
}

TEST_F(LayoutTest, AnEmptyOrUnknownImageChangesLittle) {
    auto* layout = panel<LayoutTestProbe>(scene, Vec2::ZERO, Size(50, 50));
    layout->setBackGroundImage("");
    EXPECT_TRUE(layout->getProtectedChildren().empty());
    // The cast passes a resource type that the panel has no loader for. The name and the type are
    // still stored, and only those are checked.
    layout->setBackGroundImage("frame-name", static_cast<Widget::TextureResType>(5));
    EXPECT_EQ(layout->getBackGroundImageFileName(), "frame-name");
    EXPECT_EQ(static_cast<int>(layout->imageTexType()), 5);
}

// Adding a widget supplies a relative parameter when the widget has none or has one of another
// kind, and leaves an existing relative one in place. The calls use the three forms of addChild,
// so each overload has to go through that step.
TEST_F(LayoutTest, WidgetsAddedToARelativePanelGetARelativeParameterUnlessTheyHaveOne) {
    Layout* layout = panel(scene, Vec2::ZERO, Size(200, 100));
    layout->setLayoutType(Layout::Type::RELATIVE);
    Widget* bare = Widget::create();
    Widget* withRelative = Widget::create();
    RelativeLayoutParameter* own = RelativeLayoutParameter::create();
    withRelative->setLayoutParameter(own);
    Widget* withLinear = Widget::create();
    withLinear->setLayoutParameter(LinearLayoutParameter::create());
    Node* plain = Node::create();
    layout->addChild(bare);
    layout->addChild(withRelative, 3);
    layout->addChild(withLinear, 0, "linear");
    layout->addChild(plain);

    EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(bare->getLayoutParameter()), nullptr);
    // Comparing pointers shows that the widget's own object was kept, not replaced by a new one
    // with equal values.
    EXPECT_EQ(withRelative->getLayoutParameter(), own);
    EXPECT_NE(dynamic_cast<RelativeLayoutParameter*>(withLinear->getLayoutParameter()), nullptr);
    EXPECT_EQ(withLinear->getName(), "linear");
    // The plain node counts as a child too, although it isn't a widget and can't hold a parameter.
    EXPECT_EQ(layout->getChildrenCount(), 4);
}

// Counts how often the panel asks for a layout manager, which happens once for each pass. Changes
// only mark the layout dirty; the next visit does the work and clears the mark.
TEST_F(LayoutTest, TheLayoutPassRunsOnceAtTheNextVisit) {
    auto* layout = panel<LayoutTestProbe>(scene, Vec2::ZERO, Size(200, 300));
    layout->setLayoutType(Layout::Type::VERTICAL);
    tick();
    // The frame above already ran the pass caused by setting the type, so the count starts again
    // from zero.
    layout->managersMade = 0;

    std::vector<Widget*> added;
    for (int i = 0; i < 10; ++i) {
        Widget* widget = Widget::create();
        // Without this the widget would take its size from its content, and the 20x10 the column
        // relies on would not hold.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(20, 10));
        layout->addChild(widget);
        added.push_back(widget);
    }
    EXPECT_EQ(layout->managersMade, 0);
    tick();
    EXPECT_EQ(layout->managersMade, 1);
    // Nine widgets of height 10 take up 90 and half of the tenth adds 5, so its centre lies at 300
    // - 95 = 205.
    EXPECT_EQ(added.back()->getPositionY(), 300 - 95);  // tenth in the column, anchored at its centre
    tick();
    EXPECT_EQ(layout->managersMade, 1);

    // The same type again: parameters supplied afresh, and one more pass.
    added[0]->setLayoutParameter(RelativeLayoutParameter::create());
    // Setting the type it already has must not be skipped: the relative parameter just given to
    // the first widget is replaced by a linear one, and the layout is marked dirty again.
    layout->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_NE(dynamic_cast<LinearLayoutParameter*>(added[0]->getLayoutParameter()), nullptr);
    EXPECT_TRUE(layout->layoutDirty());
    tick();
    EXPECT_EQ(layout->managersMade, 2);

    // A type without a manager still clears the mark.
    layout->setLayoutType(static_cast<Layout::Type>(7));
    // This direct call is counted as well, hence the reset on the next line.
    EXPECT_EQ(layout->createLayoutManager(), nullptr);
    layout->managersMade = 0;
    tick();
    // The manager is asked for once and is null, yet the mark is cleared, so the second frame
    // doesn't ask again.
    EXPECT_EQ(layout->managersMade, 1);
    EXPECT_FALSE(layout->layoutDirty());
    tick();
    EXPECT_EQ(layout->managersMade, 1);
}

// In world points the panel covers 100..200 and the child 150..250 on both axes. A press at 240
// therefore hits the child only outside the panel, and one at 180 hits both. With clipping on just
// the second press reaches the child; with it off, both do.
TEST_F(LayoutTest, ATouchOutsideAClippingPanelIsNotClaimedByItsChild) {
    for (bool clipping : {true, false}) {
        Layout* layout = panel(scene, Vec2(100, 100), Size(100, 100));
        layout->setClippingEnabled(clipping);
        Widget* child = Widget::create();
        child->ignoreContentAdaptWithSize(false);
        child->setContentSize(Size(100, 100));
        child->setPosition(Vec2(100, 100));  // its centre on the panel's top right corner
        child->setTouchEnabled(true);
        std::vector<Widget::TouchEventType> events;
        // The listener refers to this iteration's vector, so the panel and its child are removed
        // before the vector goes out of scope.
        child->addTouchEventListener([&events](Ref*, Widget::TouchEventType type) { events.push_back(type); });
        layout->addChild(child);
        tick();

        finger.down(Vec2(240, 240));  // inside the child, outside the panel
        finger.up();
        finger.down(Vec2(180, 180));  // inside both
        finger.up();
        if (clipping) {
            EXPECT_THAT(events, ElementsAre(Widget::TouchEventType::BEGAN, Widget::TouchEventType::ENDED));
        } else {
            EXPECT_THAT(events, ElementsAre(Widget::TouchEventType::BEGAN, Widget::TouchEventType::ENDED,
                                            Widget::TouchEventType::BEGAN, Widget::TouchEventType::ENDED));
        }
        layout->removeFromParent();
    }
}

TEST_F(LayoutTest, TheFactoryMakesPanelsAndClonesCopyThePanelsProperties) {
    Ref* made = ObjectFactory::getInstance()->createObject("Layout");
    auto* fromFactory = dynamic_cast<Layout*>(made);
    ASSERT_NE(fromFactory, nullptr);
    EXPECT_EQ(fromFactory->getDescription(), "Layout");
    // Together with the sizing flag below, this shows that an object made by name has been
    // initialised as a panel and not merely constructed.
    EXPECT_EQ(xy(fromFactory->getAnchorPoint()), xy(Vec2::ZERO));
    EXPECT_FALSE(fromFactory->isIgnoreSize());

    const std::string file = ninePng();
    // Nearly every property gets a distinct value, such as colour parts 1 to 9 and unequal focus
    // flags, so a field that is missed or swapped in the copying shows up.
    auto* model = panel<LayoutTestProbe>(scene, Vec2(10, 20), Size(120, 60));
    model->setBackGroundImageScale9Enabled(true);
    model->setBackGroundImage(file, Widget::TextureResType::LOCAL);
    model->setBackGroundImageCapInsets(Rect(4, 2, 10, 5));
    model->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    model->setBackGroundColor(Color3B(1, 2, 3));
    model->setBackGroundColor(Color3B(4, 5, 6), Color3B(7, 8, 9));
    model->setBackGroundColorOpacity(77);
    model->setBackGroundColorVector(Vec2(1, 0));
    model->setLayoutType(Layout::Type::HORIZONTAL);
    model->setClippingEnabled(true);
    model->setClippingType(Layout::ClippingType::SCISSOR);
    model->setFocusFlags(true, false);

    // The cast succeeds only if the clone has the model's derived type; a plain Layout would give
    // null here.
    auto* copy = dynamic_cast<LayoutTestProbe*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_EQ(copy->getBackGroundImageFileName(), file);
    EXPECT_EQ(copy->imageTexType(), Widget::TextureResType::LOCAL);
    EXPECT_EQ(box(copy->getBackGroundImageCapInsets()), box(Rect(4, 2, 10, 5)));
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getBackGroundStartColor(), Color3B(4, 5, 6));
    EXPECT_EQ(copy->getBackGroundEndColor(), Color3B(7, 8, 9));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 77);
    EXPECT_EQ(xy(copy->getBackGroundColorVector()), xy(Vec2(1, 0)));
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    // Clipping is copied as enabled, but with the scissor type, so the copy must end up without a
    // stencil node.
    EXPECT_EQ(copy->stencil(), nullptr);
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_FALSE(copy->isPassFocusToChild());
    // The getters above prove only that values were stored. These last checks look at the copy's
    // own renderers to see that the opacity and the cap insets reached them.
    auto* gradient = dynamic_cast<LayerGradient*>(protectedAt(copy, Layout::kBackGroundColorZOrder).at(0));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->getOpacity(), 77);
    auto* nine = dynamic_cast<extension::Scale9Sprite*>(protectedAt(copy, Layout::kBackGroundImageZOrder).at(0));
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(box(nine->getCapInsets()), box(Rect(4, 2, 10, 5)));
}

}  // namespace
}  // namespace lumo2d::ui
