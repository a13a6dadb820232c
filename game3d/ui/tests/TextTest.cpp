// Text widgets on the recording GL: the texts handed to the resource manager, the widget's own
// text surviving a drawn one and showing in a clone, the drawer and image a size gives, sizes that
// make none, and text widgets made and addressed by the window.

#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/tests/WindowRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Hollo3D {
namespace {

using testing::RecordingWindow;
using testing::WindowRig;

// The resource manager noting every text it is asked to draw, and into which buffer.
class TextLog : public ResourceLumo {
public:
    // Each request is noted before the base class handles it, so the log shows what was asked for
    // whatever the outcome. A null text is stored as "(null)" because a std::string cannot be
    // built from a null pointer.
    int RenderText(const char* text, TextureDescription* out, STextRequest* request) override {
        drawn.emplace_back(text != nullptr ? text : "(null)");
        buffers.push_back(out);
        return ResourceLumo::RenderText(text, out, request);
    }
    std::vector<std::string> drawn;
    // Entry i goes with drawn[i]. The pointers serve only for comparing addresses and are not
    // owned here.
    std::vector<TextureDescription*> buffers;
};

class Text : public ::testing::Test {
protected:
    // The members are built before this body runs, in the order they are declared, so the rig is
    // up when the current resource manager is deleted and the log takes its place. Destruction
    // runs the other way: the window goes before the rig.
    Text() {
        delete CAppEngine::m_pResource;
        CAppEngine::m_pResource = log;
    }

    TextLog* log = new TextLog();  // the application deletes it
    WindowRig rig;
    RecordingWindow window;
};

TEST_F(Text, ADrawnTextLeavesTheWidgetsOwnTextWhichACloneShows) {
    CWidgetText* label = window.AddWidgetText(MakeUID("name"), 400, 52, nullptr);
    ASSERT_NE(label, nullptr);
    // Made with a null text, the widget draws nothing, so the log starts empty for the checks
    // below.
    EXPECT_TRUE(log->drawn.empty());
    label->SetText("Player 2");
    // SetText draws its argument without storing it in m_szText. That is why the clone below shows
    // "UTF8-code" and not "Player 2".
    EXPECT_STREQ(label->m_szText, "UTF8-code");
    // Set on the source's drawer before cloning, so the checks below can tell that the settings
    // carry over to the clone's separate drawer.
    label->m_pTextDC->m_textRequest.m_fFontSize = 30.0f;
    label->m_pTextDC->m_nLines = 2;

    auto* clone = static_cast<CWidgetText*>(label->Clone(MakeUID("nam2")));
    // Clone leaves adding to the caller. Without this push SetWidgetText could not find "nam2"
    // below.
    window.m_children.push_back(clone);
    ASSERT_NE(clone->m_pTextDC, nullptr);
    EXPECT_NE(clone->m_pTextDC, label->m_pTextDC);
    EXPECT_EQ(log->drawn, (std::vector<std::string>{"Player 2", "UTF8-code"}));
    // The clone's text went into its own buffer, not over the label's picture.
    EXPECT_EQ(log->buffers.back(), &clone->m_pTextDC->m_texDesc);
    EXPECT_FLOAT_EQ(clone->m_pTextDC->m_textRequest.m_fFontSize, 30.0f);
    EXPECT_EQ(clone->m_pTextDC->m_nLines, 2);
    // Each image holds its own drawer; the source's is held once again.
    EXPECT_EQ(clone->m_pImage->m_pTexture, clone->m_pTextDC);
    EXPECT_EQ(label->m_pTextDC->m_nRefCount, 1);
    EXPECT_EQ(clone->m_pTextDC->m_nRefCount, 1);
    EXPECT_EQ(clone->m_nType, CWidgetText::kTagText);
    EXPECT_EQ(clone->m_nFlags & CWidget::WIDGET_TOUCHABLE, 0u);

    // A null text falls back to the widget's own m_szText, which accounts for the second
    // "UTF8-code" in the log.
    window.SetWidgetText(MakeUID("name"), nullptr);
    window.SetWidgetText(MakeUID("nam2"), "Bid 3");
    EXPECT_EQ(log->drawn, (std::vector<std::string>{"Player 2", "UTF8-code", "UTF8-code", "Bid 3"}));
}

TEST_F(Text, ASizeGivesADrawerAndACentredPremultipliedImageAtTheWidget) {
    // The limit must be in place before any texture is created. With it, a side of 1024 passes
    // while 1025 and 5000 are refused, as are zero and negative sides.
    support::RecordingGL::active().setInteger(GL_MAX_TEXTURE_SIZE, 1024);
    const struct {
        int width;
        int height;
        bool drawer;
    } sizes[] = {
        {400, 52, true}, {1024, 1, true}, {0, 52, false}, {400, -3, false}, {1025, 52, false}, {10, 5000, false},
    };
    for (const auto& size : sizes) {
        CWidgetText label(&window);
        label.m_nWidth = size.width;
        label.m_nHeight = size.height;
        label.SetPos(30.0f, 40.0f);
        label.CreateTextTexture();
        // Called for the refused sizes as well: with no drawer the text is dropped, and the count
        // after the loop stays at two.
        label.SetText("never breaks");
        ASSERT_EQ(label.m_pTextDC != nullptr, size.drawer) << size.width << " x " << size.height;
        ASSERT_EQ(label.m_pImage != nullptr, size.drawer);
        // A refused size has neither drawer nor image, so the checks below would dereference null.
        if (!size.drawer) {
            continue;
        }
        EXPECT_EQ(label.m_pTextDC->m_nWidth, uint32_t(size.width));
        EXPECT_EQ(label.m_pTextDC->m_nHeight, uint32_t(size.height));
        EXPECT_EQ(label.m_pImage->m_pTexture, label.m_pTextDC);
        // The pivot is not rounded to whole pixels: 400 x 52 gives (200, 26), and 1024 x 1 gives
        // (512, 0.5).
        EXPECT_FLOAT_EQ(label.m_pImage->m_fPivotX, static_cast<float>(size.width) / 2.0f);
        EXPECT_FLOAT_EQ(label.m_pImage->m_fPivotY, static_cast<float>(size.height) / 2.0f);
        // GL_ONE fits colours already multiplied by their alpha; GL_SRC_ALPHA would apply the
        // alpha a second time.
        EXPECT_EQ(label.m_pImage->m_nBlendSrc, uint32_t(GL_ONE));
        EXPECT_EQ(label.m_pImage->m_nBlendDst, uint32_t(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_FLOAT_EQ(label.m_pImage->m_fX, 30.0f);
        EXPECT_FLOAT_EQ(label.m_pImage->m_fY, 40.0f);
    }
    EXPECT_EQ(log->drawn.size(), 2u);  // only the sized ones drew
}

TEST_F(Text, TheWindowAddsTextWidgetsInFrontAndStacksItsDebugLines) {
    // The button takes the UID first. A text widget asking for the same UID then gets null, and
    // the window's list does not grow.
    ASSERT_NE(window.AddWidget(CWidgetButton::kTagButton, MakeUID("busy"), 10, 10, nullptr), nullptr);
    EXPECT_EQ(window.AddWidgetText(MakeUID("busy"), 300, 20, "taken"), nullptr);
    EXPECT_EQ(window.m_children.size(), 1u);
    EXPECT_EQ(window.GetWidgetText(MakeUID("busy")), nullptr);  // a button

    const struct {
        uint32_t uid;
        // UIDs 1000 to 1029 are stacked 20 apart, y = (uid - 1000) * 20, so 1003 lands at 60 and
        // 1029 at 580. Their neighbours 999 and 1030 stay at 0 like an ordinary name.
        float y;
    } placed[] = {{1003, 60.0f}, {1000, 0.0f}, {1029, 580.0f}, {999, 0.0f}, {1030, 0.0f}, {MakeUID("name"), 0.0f}};
    for (const auto& p : placed) {
        // Only 1003 gets a text, so the log must end with that single entry although six widgets
        // are made.
        CWidgetText* widget = window.AddWidgetText(p.uid, 300, 20, p.uid == 1003 ? "fps 60" : nullptr);
        ASSERT_NE(widget, nullptr);
        EXPECT_FLOAT_EQ(widget->m_fX, 0.0f) << p.uid;
        EXPECT_FLOAT_EQ(widget->m_fY, p.y) << p.uid;
        EXPECT_FLOAT_EQ(widget->m_pImage->m_fY, p.y) << p.uid;
        // Each new text widget goes ahead of the button and of the texts added before it.
        EXPECT_EQ(window.m_children.front(), widget);
        EXPECT_EQ(window.GetWidgetText(p.uid), widget);
    }
    EXPECT_EQ(log->drawn, std::vector<std::string>{"fps 60"});
}

}  // namespace
}  // namespace Hollo3D
