// A window's children by UID: typed lookups, the front child winning over a later one with the
// same UID, radio groups, order, the hit test, and linking a widget's image to its parent's.

#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CWidgetAscii.h"
#include "game3d/ui/CWidgetProgress.h"
#include "game3d/ui/CWidgetSlider.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Hollo3D {
namespace {

using testing::AddChild;
using testing::RecordingWindow;

// A plain widget with an image body, for parent links.
class ImageWidget : public CWidget {
public:
    using CWidget::CWidget;
    // Gives LinkParent an image to link. The image is held by value, so its address identifies the
    // widget in the checks and it dies with the widget.
    CBodyImage* GetBodyImage() override { return &image; }
    CBodyImage image{nullptr};
};

// Appends at the back, behind the children already there. Only the parent's UID is noted; the
// images stay unlinked until LinkParent is called. A null parent is stored as 0, meaning none.
ImageWidget* AddImageChild(CWinUI& window, const char* uid, const char* parent) {
    auto* widget = new ImageWidget(&window);
    widget->m_nUID = MakeUID(uid);
    widget->m_nParentUID = parent != nullptr ? MakeUID(parent) : 0;
    window.m_children.push_back(widget);
    return widget;
}

TEST(WindowLookup, TypedLookupsAnswerOnlyForTheirOwnTag) {
    RecordingWindow window;
    const char* tags[] = {"pic", "btn", "chk", "asc", "pgs", "sld", "txt"};
    // The tag serves both as the type and as the UID, so a widget's UID tells which lookup should
    // find it.
    for (const char* tag : {"pic", "btn", "chk", "pgs"}) {
        ASSERT_NE(window.AddWidget(MakeUID(tag), MakeUID(tag), 10, 10, nullptr), nullptr) << tag;
    }
    // These three are built directly and given only a UID; the type the lookups test comes from
    // their constructors.
    auto* digits = new CWidgetAscii(&window);
    digits->m_nUID = MakeUID("asc");
    window.m_children.push_back(digits);
    window.m_children.push_back(new CWidgetSlider(&window));
    window.m_children.back()->m_nUID = MakeUID("sld");
    window.m_children.push_back(new CWidgetText(&window));
    window.m_children.back()->m_nUID = MakeUID("txt");
    const struct {
        const char* tag;
        // The getters return different classes, so each is wrapped to return the base pointer and
        // one loop can drive them all.
        std::function<CWidget*(uint32_t)> lookup;
    } lookups[] = {
        {"pic", [&](uint32_t uid) -> CWidget* { return window.GetWidgetPicture(uid); }},
        {"asc", [&](uint32_t uid) -> CWidget* { return window.GetWidgetAscii(uid); }},
        {"pgs", [&](uint32_t uid) -> CWidget* { return window.GetWidgetProgress(uid); }},
        {"sld", [&](uint32_t uid) -> CWidget* { return window.GetWidgetSlider(uid); }},
        {"txt", [&](uint32_t uid) -> CWidget* { return window.GetWidgetText(uid); }},
    };
    for (const auto& lookup : lookups) {
        for (const char* tag : tags) {
            CWidget* found = lookup.lookup(MakeUID(tag));
            // Five lookups over seven UIDs. "btn" and "chk" have no lookup in the table, so all
            // five must answer null for them although such widgets exist.
            EXPECT_EQ(found != nullptr, std::string(tag) == lookup.tag) << lookup.tag << " for " << tag;
        }
        EXPECT_EQ(lookup.lookup(MakeUID("none")), nullptr);
    }
    // The lookup without a type still finds the check box that the typed ones refuse.
    EXPECT_EQ(window.GetWidget(MakeUID("chk"))->m_nType, MakeUID("chk"));
}

TEST(WindowLookup, OfTwoChildrenWithOneUidEveryLookupAndCommandReachesTheFrontOne) {
    RecordingWindow window;
    // Children are appended, so the first one added is nearest the front of the list.
    CWidget* front = AddChild(window, "twin", 0.0f, 0.0f, 100, 100);
    CWidget* back = AddChild(window, "twin", 0.0f, 0.0f, 100, 100);
    const uint32_t twin = MakeUID("twin");
    EXPECT_EQ(window.GetWidget(twin), front);
    EXPECT_EQ(window.WidgetAt(50.0f, 50.0f), front);

    window.CheckWidget(twin, true);
    window.SetWidgetShape(twin, CWidget::WIDGET_FILL);
    window.EnableWidget(twin, false);
    window.ShowWidget(twin, false, 0.0f);
    // All four calls landed on the front twin: disabled, checked and filled, with the visible bit
    // gone. The back twin keeps its default flags.
    EXPECT_EQ(front->m_nFlags, uint32_t(CWidget::STATE_DISABLED | CWidget::WIDGET_CHECKED | CWidget::WIDGET_TOUCHABLE |
                                        CWidget::WIDGET_FILL));
    // No shadow offset was passed above, so this is the default of SetWidgetShape.
    EXPECT_FLOAT_EQ(front->m_fShadowX, 1.0f);
    EXPECT_EQ(back->m_nFlags, uint32_t(CWidget::STATE_NORMAL | CWidget::WIDGET_VISIBLE | CWidget::WIDGET_TOUCHABLE));
    // Hidden, the front one is passed over by the hit test only.
    EXPECT_EQ(window.WidgetAt(50.0f, 50.0f), back);
    // The front twin is still hidden here; a lookup by UID reaches it all the same.
    window.EnableWidget(twin, true);
    EXPECT_EQ(front->GetState(), CWidget::STATE_NORMAL);
    window.ShowWidget(MakeUID("none"), false, 0.0f);  // no such child: nothing
}

TEST(WindowLookup, RadioGroupsCheckOnlyTheSelectedOne) {
    RecordingWindow window;
    // The index is added to the first character, so the group is "rad0", "sad0" and "tad0".
    const uint32_t base = MakeUID("rad0");
    for (uint32_t i = 0; i < 3; ++i) {
        AddChild(window, "rad0", 0.0f, 0.0f, 10, 10)->m_nUID = base + i;
    }
    window.CheckRadioGroup(base, 3, 1);
    EXPECT_EQ(window.GetCheckedInGroup(base, 3), 1);
    // A count of 1 looks at the first button only, so the checked second one is not seen.
    EXPECT_EQ(window.GetCheckedInGroup(base, 1), -1);
    // Index 5 lies outside the group of three: every button is unchecked and none is checked in
    // its place.
    window.CheckRadioGroup(base, 3, 5);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(window.GetWidget(base + i)->m_nFlags & CWidget::WIDGET_CHECKED, 0u) << i;
    }
    EXPECT_EQ(window.GetCheckedInGroup(base, 3), -1);
    window.CheckWidget(base + 2, true);
    EXPECT_EQ(window.GetCheckedInGroup(base, 3), 2);
    // The third button is still checked, but an empty group has nothing to look at and answers -1.
    EXPECT_EQ(window.GetCheckedInGroup(base, 0), -1);
}

TEST(WindowLookup, TheHitTestAndTheOrderOfChildren) {
    RecordingWindow window;
    // The window needs a size of its own, because points that hit no child are tested against its
    // rectangle.
    window.m_nWidth = 400;
    window.m_nHeight = 300;
    CWidget* a = AddChild(window, "aaaa", 0.0f, 0.0f, 100, 100);
    CWidget* b = AddChild(window, "bbbb", 50.0f, 50.0f, 100, 100);
    CWidget* label = AddChild(window, "lbl", 200.0f, 0.0f, 50, 50);
    label->m_nFlags &= ~CWidget::WIDGET_TOUCHABLE;

    // The point (75, 75) lies in both squares, 0 to 100 and 50 to 150, so the order of the
    // children alone decides.
    EXPECT_EQ(window.WidgetAt(75.0f, 75.0f), a);
    // True moves the child to the front and false to the back. An unknown UID gives false and
    // leaves the list alone.
    EXPECT_TRUE(window.SetWidgetOrder(MakeUID("bbbb"), true));
    EXPECT_EQ(window.WidgetAt(75.0f, 75.0f), b);
    EXPECT_TRUE(window.SetWidgetOrder(MakeUID("bbbb"), false));
    EXPECT_EQ(window.m_children.back(), b);
    EXPECT_EQ(window.WidgetAt(75.0f, 75.0f), a);
    EXPECT_FALSE(window.SetWidgetOrder(MakeUID("none"), true));
    EXPECT_EQ(window.m_children.size(), 3u);

    // A disabled child swallows the touch for the window; a child that is not touchable is not hit.
    window.EnableWidget(MakeUID("aaaa"), false);
    const CWidget* disabled = window.WidgetAt(25.0f, 25.0f);
    ASSERT_NE(disabled, nullptr);
    // The answer is the window itself in its role as a widget, recognised by its UID.
    EXPECT_EQ(disabled->m_nUID, window.m_nUID);
    const CWidget* underLabel = window.WidgetAt(225.0f, 25.0f);
    ASSERT_NE(underLabel, nullptr);
    EXPECT_EQ(underLabel->m_nUID, window.m_nUID);
    // x = 450 is beyond the window's width of 400, so not even the window is hit.
    EXPECT_EQ(window.WidgetAt(450.0f, 25.0f), nullptr);
    // An untouchable window takes its children out of the hit test too: b is still enabled and
    // touchable under this point.
    window.m_nFlags &= ~CWidget::WIDGET_TOUCHABLE;
    EXPECT_EQ(window.WidgetAt(75.0f, 75.0f), nullptr);
}

TEST(WindowLookup, ClonesComeUnderTheOffsetUidsThatAreFreeMovedAndOwnedHere) {
    RecordingWindow source;
    // An offset adds to the first character.
    AddChild(source, "acel", 10.0f, 20.0f, 30, 40);
    AddChild(source, "bcel", 50.0f, 20.0f, 30, 40);
    RecordingWindow list;
    AddChild(list, "ccel", 0.0f, 0.0f, 5, 5);  // taken: bcel + 1 is not cloned
    // With an offset of 1 "acel" becomes "bcel", which is free, while "bcel" would become the
    // occupied "ccel". The result is 0 although one widget was cloned, so it must not be read as
    // the number of clones.
    EXPECT_EQ(list.CloneWidgets(source.m_children, 1, 0.0f, 100.0f), 0);
    ASSERT_EQ(list.m_children.size(), 2u);
    const CWidget* clone = list.m_children.back();
    EXPECT_EQ(clone->m_nUID, MakeUID("bcel"));
    EXPECT_FLOAT_EQ(clone->m_fX, 10.0f);
    // The shift is added to the source's place: 20 + 100 = 120, with x unchanged.
    EXPECT_FLOAT_EQ(clone->m_fY, 120.0f);
    EXPECT_EQ(clone->m_nWidth, 30);
    // The clone belongs to the window receiving it, not to the source's, unlike one made by a
    // plain Clone.
    EXPECT_EQ(clone->m_pOwner, &list);
    EXPECT_EQ(list.GetWidget(MakeUID("ccel"))->m_nWidth, 5);
}

TEST(WindowLookup, LinkingAnImageToItsParentFollowsTheChainAndRefusesLoops) {
    RecordingWindow window;
    // The parent UIDs form the chain a, b, c, with c at the top.
    ImageWidget* a = AddImageChild(window, "aaaa", "bbbb");
    ImageWidget* b = AddImageChild(window, "bbbb", "cccc");
    ImageWidget* c = AddImageChild(window, "cccc", nullptr);
    // The result is the number of ancestors above the widget: 1 for b under c, 2 for a under b
    // under c.
    EXPECT_EQ(b->LinkParent(MakeUID("cccc")), 1);
    EXPECT_EQ(a->LinkParent(MakeUID("bbbb")), 2);
    EXPECT_EQ(a->image.m_pParent, &b->image);
    EXPECT_EQ(b->image.m_pParent, &c->image);

    // c under a closes a loop: nothing linked, no parent UID.
    EXPECT_EQ(c->LinkParent(MakeUID("aaaa")), 0);
    EXPECT_EQ(c->m_nParentUID, 0u);
    EXPECT_EQ(c->image.m_pParent, nullptr);
    // A parent that is not there unlinks.
    EXPECT_EQ(a->LinkParent(MakeUID("none")), 0);
    EXPECT_EQ(a->m_nParentUID, 0u);
    EXPECT_EQ(a->image.m_pParent, nullptr);
    // Its own parent.
    EXPECT_EQ(b->LinkParent(MakeUID("bbbb")), 0);
    EXPECT_EQ(b->m_nParentUID, 0u);
}

}  // namespace
}  // namespace Hollo3D
