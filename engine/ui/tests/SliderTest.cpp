// The slider on the recording GL with a 200x20 track: clamped percents, touches that begin on the
// thumb and the events they send, the listeners' order, nine-slice, cloning and the thumb's looks;
// and the factory making both bar widgets by name.

#include "engine/2d/Sprite.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Slider.h"
#include "engine/ui/tests/BarWidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using testing::wh;

// Opens the thumb's images and the progress renderer to the tests; its clones are open too.
class OpenSlider : public Slider {
public:
    static OpenSlider* create() {
        auto* slider = new OpenSlider();
        slider->init();
        slider->autorelease();
        return slider;
    }

    Node* progress() const { return m_progressBarRenderer; }
    Node* ball() const { return m_slidBallRenderer; }
    // Which thumb images show: normal, pressed, disabled.
    std::vector<bool> ballsShown() const {
        return {m_slidBallNormalRenderer->isVisible(), m_slidBallPressedRenderer->isVisible(),
                m_slidBallDisabledRenderer->isVisible()};
    }

protected:
    Widget* createCloneInstance() override { return OpenSlider::create(); }
};

// Logs the percent each time its selector is called.
class SliderTarget : public Ref {
public:
    explicit SliderTarget(std::vector<std::string>* log) : m_log(log) {}
    void changed(Ref* sender, Slider::EventType type) {
        m_log->push_back("selector " + std::to_string(static_cast<Slider*>(sender)->getPercent()) + " code " +
                         std::to_string(static_cast<int>(type)));
    }

private:
    std::vector<std::string>* m_log;
};

class SliderTest : public testing::BarWidgetFixture {
protected:
    static constexpr float kLeft = 140;  // the slider's lower left corner in the scene
    static constexpr float kBottom = 150;

    void SetUp() override {
        BarWidgetFixture::SetUp();
        slider = OpenSlider::create();
        slider->loadBarTexture(images.track);
        slider->loadProgressBarTexture(images.progress);
        slider->loadBallTextures(images.ballNormal, images.ballPressed, images.ballDisabled);
        slider->setPosition(Vec2(240, 160));
        slider->addEventListener([this](Ref*, Slider::EventType) { percents.push_back(slider->getPercent()); });
        scene->addChild(slider);
        tick();  // the layout passes: the track is 200 long
    }

    // A point in the slider's space as the finger gives it.
    static Vec2 at(float x, float y = 10) { return Vec2(kLeft + x, kBottom + y); }

    OpenSlider* slider = nullptr;
    std::vector<int> percents;  // at each event
};

TEST_F(SliderTest, ClampsPercentsAndMovesTheThumbAndTheProgress) {
    struct Case {
        int percent;
        int want;
    };
    for (const Case c : {Case{150, 100}, Case{-5, 0}, Case{30, 30}}) {
        slider->setPercent(c.percent);
        EXPECT_EQ(slider->getPercent(), c.want) << c.percent;
        EXPECT_FLOAT_EQ(slider->ball()->getPosition().x, 2.0f * float(c.want)) << c.percent;
        EXPECT_EQ(slider->ball()->getPosition().y, 10) << c.percent;
        EXPECT_FLOAT_EQ(static_cast<Sprite*>(slider->progress())->getTextureRect().size.width, 2.0f * float(c.want));
    }
    EXPECT_TRUE(percents.empty());
}

TEST_F(SliderTest, ATouchOnTheThumbAndEachOfItsMovesSetThePercentAndSendAnEvent) {
    slider->setPercent(25);  // the thumb at 50

    finger.down(at(50));
    EXPECT_THAT(percents, ElementsAre(25));
    finger.move(at(250));
    finger.move(at(-10));
    finger.move(at(-10.5f));  // no change, still told
    finger.up();
    EXPECT_THAT(percents, ElementsAre(25, 100, 0, 0));

    slider->setPercent(50);  // the thumb at 100
    finger.down(at(99.9f));
    finger.up();
    EXPECT_EQ(slider->getPercent(), 49);  // truncated, not rounded
}

TEST_F(SliderTest, ATouchOnTheTrackBesideTheThumbIsNotTaken) {
    slider->setPercent(25);

    finger.down(at(150));
    finger.move(at(160));
    finger.up();
    finger.down(at(61, 10));  // just past the thumb's right edge
    finger.up();

    EXPECT_TRUE(percents.empty());
    EXPECT_EQ(slider->getPercent(), 25);
}

TEST_F(SliderTest, TheSelectorHearsBeforeTheCallback) {
    std::vector<std::string> log;
    SliderTarget target(&log);
    slider->addEventListener(&target, static_cast<Slider::PercentChangedSelector>(&SliderTarget::changed));
    slider->addEventListener([&log](Ref* sender, Slider::EventType type) {
        log.push_back("callback " + std::to_string(static_cast<Slider*>(sender)->getPercent()) + " code " +
                      std::to_string(static_cast<int>(type)));
    });

    finger.down(at(0));
    finger.up();

    EXPECT_THAT(log, ElementsAre("selector 0 code 0", "callback 0 code 0"));
}

TEST_F(SliderTest, NineSliceKeepsIgnoreSizeAndItsClonesTakeNoCapInsets) {
    ASSERT_TRUE(slider->isIgnoreSize());
    slider->setScale9Enabled(true);
    EXPECT_FALSE(slider->isIgnoreSize());
    slider->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(slider->isIgnoreSize());
    slider->setScale9Enabled(false);
    EXPECT_TRUE(slider->isIgnoreSize());

    slider->setScale9Enabled(true);
    slider->setCapInsetsBarRenderer(Rect(10, 5, 180, 10));
    slider->setCapInsetsProgressBarRenderer(Rect(20, 5, 160, 10));
    slider->setPercent(70);
    auto* copy = dynamic_cast<OpenSlider*>(slider->clone());

    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->isScale9Enabled());
    auto* track = dynamic_cast<extension::Scale9Sprite*>(copy->getVirtualRenderer());
    auto* progress = dynamic_cast<extension::Scale9Sprite*>(copy->progress());
    ASSERT_NE(track, nullptr);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(wh(track->getOriginalSize()), wh(Size(200, 20)));
    EXPECT_TRUE(track->getCapInsets().equals(Rect::ZERO));
    EXPECT_TRUE(progress->getCapInsets().equals(Rect::ZERO));
    EXPECT_EQ(copy->getPercent(), 70);
}

TEST_F(SliderTest, TheThumbLooksPressedWhileHeldAndDisabledWhenNotBright) {
    EXPECT_THAT(slider->ballsShown(), ElementsAre(true, false, false));
    finger.down(at(0));
    EXPECT_THAT(slider->ballsShown(), ElementsAre(false, true, false));
    finger.up();
    EXPECT_THAT(slider->ballsShown(), ElementsAre(true, false, false));

    slider->setBright(false);
    EXPECT_THAT(slider->ballsShown(), ElementsAre(false, false, true));
}

TEST_F(SliderTest, TheFactoryMakesBothBarWidgetsByName) {
    ObjectFactory* factory = ObjectFactory::getInstance();
    auto* bar = dynamic_cast<LoadingBar*>(factory->createObject("LoadingBar"));
    auto* made = dynamic_cast<Slider*>(factory->createObject("Slider"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(bar->getDescription(), "LoadingBar");
    EXPECT_EQ(made->getDescription(), "Slider");
}

}  // namespace
}  // namespace lumo2d::ui
