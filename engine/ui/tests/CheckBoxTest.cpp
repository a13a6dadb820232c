// The check box on the recording GL with five 30x30 images: its fresh state, what a tap and a
// touch that leaves report and in which order, setting the state without a report, the disabled
// look, fitting the images to a size of its own, and cloning.

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/tests/ImageWidgetImages.h"
#include "engine/ui/tests/ImagesWidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::xy;

// Opens the check box's five renderers to the tests; its clones are open too.
class OpenCheckBox : public CheckBox {
public:
    // The new box belongs to the autorelease pool until something retains it, so the tests add it
    // to the scene before they run a frame.
    static OpenCheckBox* create() {
        auto* checkBox = new OpenCheckBox();
        checkBox->init();
        checkBox->autorelease();
        return checkBox;
    }

    Sprite* box() const { return m_backGroundBox.renderer; }
    Sprite* cross() const { return m_frontCross.renderer; }
    // The order here fixes the positions in shown(), so every expected list of five flags in the
    // tests depends on it.
    std::vector<Sprite*> renderers() const {
        return {m_backGroundBox.renderer, m_backGroundSelectedBox.renderer, m_frontCross.renderer,
                m_backGroundBoxDisabled.renderer, m_frontCrossDisabled.renderer};
    }
    // Which images show: box, box-selected, cross, box-disabled, cross-disabled.
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (const Sprite* renderer : renderers()) {
            out.push_back(renderer->isVisible());
        }
        return out;
    }

protected:
    // Makes clone() build an OpenCheckBox. With a plain CheckBox, the dynamic_cast in the clone
    // test would give null, and the static_cast in listen() would not hold for a clone.
    Widget* createCloneInstance() override { return OpenCheckBox::create(); }
};

// Logs each selection its selector hears.
class CheckBoxTarget : public Ref {
public:
    // The log is borrowed, so it must outlive this target.
    explicit CheckBoxTarget(std::vector<std::string>* log) : m_log(log) {}
    void selected(Ref*, CheckBox::EventType type) {
        m_log->push_back("selector " + std::to_string(static_cast<int>(type)));
    }

private:
    std::vector<std::string>* m_log;
};

class CheckBoxTest : public testing::ImagesWidgetFixture<testing::ImageWidgetImages> {
protected:
    // The base SetUp comes first because it sets the recording GL's texture limit and has
    // Configuration read it before loadTextures needs it.
    void SetUp() override {
        ImagesWidgetFixture::SetUp();
        checkBox = OpenCheckBox::create();
        checkBox->loadTextures(images.box, images.boxSelected, images.cross, images.boxDisabled, images.crossDisabled);
        checkBox->setPosition(kCentre);
        scene->addChild(checkBox);
        tick();
    }

    // Logs touch events, selections with whether the cross shows, and the selector's calls.
    void listen(CheckBox* on) {
        // All three receivers write to the one log, so a test can check the order between them and
        // not just that each was called.
        on->addTouchEventListener(
            [this](Ref*, Widget::TouchEventType type) { log.push_back("touch " + std::to_string(int(type))); });
        on->addEventListener([this](Ref* sender, CheckBox::EventType type) {
            // The cross is read while the callback runs, which shows whether the images had
            // already changed when the selection was reported. The cast needs each box passed to
            // listen() to be an OpenCheckBox.
            const bool cross = static_cast<OpenCheckBox*>(sender)->cross()->isVisible();
            log.push_back("callback " + std::to_string(int(type)) + (cross ? " cross" : " no cross"));
        });
        on->addEventListener(&target, static_cast<CheckBox::SelectionSelector>(&CheckBoxTarget::selected));
    }

    void tap() {
        finger.down(kCentre);
        finger.up();
    }

    static constexpr Vec2 kCentre{240, 160};
    OpenCheckBox* checkBox = nullptr;
    std::vector<std::string> log;
    CheckBoxTarget target{&log};
};

TEST_F(CheckBoxTest, AFreshOneIsNotSelectedAndShowsNoCross) {
    OpenCheckBox* fresh = OpenCheckBox::create();
    // With a cross image loaded, a hidden cross comes from the unselected state and not from a
    // missing texture.
    fresh->loadFrontCrossTexture(images.cross);

    EXPECT_FALSE(fresh->getSelectedState());
    EXPECT_FALSE(fresh->cross()->isVisible());
}

TEST_F(CheckBoxTest, ATapReportsEndedThenTheSelectionToTheCallbackThenTheSelector) {
    listen(checkBox);

    tap();
    // The ended touch is logged before the selection. By the time the callback runs the cross is
    // visible; the second tap reports 1 with the cross already gone.
    EXPECT_THAT(log, ElementsAre("touch 0", "touch 2", "callback 0 cross", "selector 0"));
    EXPECT_TRUE(checkBox->getSelectedState());

    log.clear();
    tap();
    EXPECT_THAT(log, ElementsAre("touch 0", "touch 2", "callback 1 no cross", "selector 1"));
    EXPECT_FALSE(checkBox->getSelectedState());
}

TEST_F(CheckBoxTest, ATouchThatLeavesBeforeLiftingIsCanceledAndDoesNotToggle) {
    listen(checkBox);

    finger.down(kCentre);
    // While the finger is down only the pressed box shows; the cross waits for the lift.
    EXPECT_THAT(checkBox->shown(), ElementsAre(false, true, false, false, false));
    finger.move(Vec2(400, 300));
    finger.up();

    // Lifting outside gives 3 where a tap gives 2, and no callback or selector entry follows.
    EXPECT_THAT(log, ElementsAre("touch 0", "touch 1", "touch 3"));
    EXPECT_FALSE(checkBox->getSelectedState());
    EXPECT_THAT(checkBox->shown(), ElementsAre(true, false, false, false, false));
}

TEST_F(CheckBoxTest, SettingTheStateShowsTheCrossAndReportsNothing) {
    listen(checkBox);

    checkBox->setSelectedState(true);
    // The repeated call must neither toggle the state back nor send a report.
    checkBox->setSelectedState(true);

    EXPECT_TRUE(checkBox->getSelectedState());
    EXPECT_THAT(checkBox->shown(), ElementsAre(true, false, true, false, false));
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(CheckBoxTest, ASelectedOneDisabledShowsTheDisabledBoxAndCross) {
    checkBox->setSelectedState(true);

    // Dimming swaps both images for their disabled ones but leaves the selection alone, so the
    // cross is back once the box is bright again.
    checkBox->setBright(false);
    EXPECT_THAT(checkBox->shown(), ElementsAre(false, false, false, true, true));
    checkBox->setBright(true);
    EXPECT_THAT(checkBox->shown(), ElementsAre(true, false, true, false, false));
}

TEST_F(CheckBoxTest, WithASizeOfItsOwnEveryImageIsScaledToFillItCentred) {
    // Must be off before the size is set, or the box would go on taking its size from the image.
    checkBox->ignoreContentAdaptWithSize(false);
    checkBox->setContentSize(Size(60, 60));
    tick();

    // The hidden images are checked too, since any of them may be shown later without another
    // resize. A 30-pixel image in a 60-pixel box gives scale 2, and its centre lies at 60 / 2 =
    // 30.
    for (const Sprite* renderer : checkBox->renderers()) {
        EXPECT_EQ(renderer->getScaleX(), 2.0f);
        EXPECT_EQ(renderer->getScaleY(), 2.0f);
        EXPECT_EQ(xy(renderer->getPosition()), xy(Vec2(30, 30)));
    }

    // Ignoring size again, they are drawn as they are.
    checkBox->ignoreContentAdaptWithSize(true);
    tick();
    EXPECT_EQ(checkBox->box()->getScaleX(), 1.0f);
    EXPECT_EQ(xy(checkBox->box()->getPosition()), xy(Vec2(15, 15)));
}

TEST_F(CheckBoxTest, ACloneIsSelectedLikeItsModelAndReachesTheSameReceivers) {
    // The frames must be in the cache before the model looks up "tile-frame" by name.
    images.addFrames();
    OpenCheckBox* model = OpenCheckBox::create();
    model->loadBackGroundBoxTexture("tile-frame", Widget::TextureResType::PLIST);
    model->loadFrontCrossTexture(images.cross);
    model->setSelectedState(true);
    listen(model);

    auto* copy = dynamic_cast<OpenCheckBox*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getSelectedState());
    EXPECT_TRUE(copy->cross()->isVisible());
    EXPECT_EQ(copy->box()->getTexture(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("tile-frame")->getTexture());
    EXPECT_EQ(copy->getContentSize().width, 30);

    // Well away from the fixture's own box at kCentre, so the tap lands on the copy alone.
    copy->setPosition(Vec2(100, 100));
    scene->addChild(copy);
    tick();
    finger.down(Vec2(100, 100));
    finger.up();
    // The copy starts selected, so its first tap unselects it and reports 1. Each receiver appears
    // once, although listen() was called on the model only.
    EXPECT_THAT(log, ElementsAre("touch 0", "touch 2", "callback 1 no cross", "selector 1"));
}

}  // namespace
}  // namespace lumo2d::ui
