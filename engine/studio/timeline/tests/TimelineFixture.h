#pragma once
// The widget fixture with a small tree in the running scene (a root widget holding "walker" with
// action tag 7) and entries and actions read from inline JSON against it. The registry of
// timelines is emptied around every test.

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/timeline/ActionManagerEx.h"
#include "engine/studio/timeline/ActionObject.h"
#include "engine/ui/Widget.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace lumostudio::testing {

class TimelineFixture : public lumo2d::ui::testing::WidgetFixture {
protected:
    static constexpr int kWalkerTag = 7;

    void SetUp() override {
        WidgetFixture::SetUp();
        ActionManagerEx::getInstance()->resetForTesting();
        root = lumo2d::ui::Widget::create();
        walker = lumo2d::ui::Widget::create();
        walker->setActionTag(kWalkerTag);
        root->addChild(walker);
        scene->addChild(root);
    }

    void TearDown() override {
        ActionManagerEx::getInstance()->resetForTesting();
        WidgetFixture::TearDown();
    }

    // The parsed text; fails the test when it does not parse.
    rapidjson::Document& parse(const std::string& text) {
        EXPECT_TRUE(JsonValueReader::parse(m_document, text.c_str(), text.size())) << text;
        return m_document;
    }

    // An entry read from JSON against the tree (autoreleased), given its unit time.
    ActionNode* entry(const std::string& text, float unitTime = 0.1f) {
        auto* made = new ActionNode();
        made->autorelease();
        made->initWithDictionary(parse(text), root);
        made->setUnitTime(unitTime);
        return made;
    }

    // An action read from JSON against the tree (autoreleased).
    ActionObject* action(const std::string& text) {
        auto* made = new ActionObject();
        made->autorelease();
        made->initWithDictionary(parse(text), root);
        return made;
    }

    lumo2d::ui::Widget* root = nullptr;
    lumo2d::ui::Widget* walker = nullptr;

private:
    rapidjson::Document m_document;
};

}  // namespace lumostudio::testing
