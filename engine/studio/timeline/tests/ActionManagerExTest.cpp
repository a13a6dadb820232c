// The registry reads the timelines of UI files, JSON and binary, keeps the first list of each file
// name, and its entries drive the widgets of the tree they were read with.

#include "engine/2d/Sequence.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/GUIReader.h"
#include "engine/studio/timeline/tests/TimelineFixture.h"
#include "engine/ui/WidgetFinder.h"
#include "tests/support/BuildData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::ui::Widget;
using lumo2d::ui::testing::xy;
using testing::TimelineFixture;

// Runs the same tests on both forms of the timeline file; the parameter is true for binary and
// false for JSON.
class ActionManagerExFiles : public TimelineFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        files = lumo2d::FileUtils::getInstance();
        // The file utilities are shared by the whole process, so the paths are saved here and put
        // back in TearDown, or later tests would search these directories too.
        m_searchPaths = files->getSearchPaths();
        // The environment variable must be set, since a std::string cannot be built from the null
        // that getenv gives otherwise.
        files->addSearchPath(std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio/timeline");
        files->addSearchPath(support::buildDataPath("studio/timeline").string());
    }
    void TearDown() override {
        files->setSearchPaths(m_searchPaths);
        files->purgeCachedEntries();
        TimelineFixture::TearDown();
    }

    static bool binary() { return GetParam(); }
    static std::string fileName() { return binary() ? "walk.uib" : "walk.json"; }

    // Loads the file into the scene and answers its "walker".
    Widget* load() {
        GUIReader* reader = GUIReader::getInstance();
        Widget* tree = binary() ? reader->widgetFromBinaryFile(fileName().c_str())
                                : reader->widgetFromJsonFile(fileName().c_str());
        // ASSERT macros return without a value and so cannot be used in a function that returns
        // one. The failure is recorded here, and the callers stop on the null.
        EXPECT_NE(tree, nullptr);
        if (tree == nullptr) {
            return nullptr;
        }
        // The tree joins the scene before any entry plays, because the entries do not keep their
        // widgets alive.
        scene->addChild(tree);
        return lumo2d::ui::WidgetFinder::findByActionTag(tree, kWalkerTag);
    }

    // Answers the first action of that name in the file's list. When there is none it records a
    // failure and returns null, so callers check the result before using it.
    const ActionObject* named(const std::string& name) const {
        const lumo2d::Vector<ActionObject*>* list = ActionManagerEx::getInstance()->getActionList(fileName());
        if (list != nullptr) {
            for (ActionObject* object : *list) {
                if (object->getName() == name) {
                    return object;
                }
            }
        }
        ADD_FAILURE() << "no action " << name;
        return nullptr;
    }

    lumo2d::FileUtils* files = nullptr;

private:
    std::vector<std::string> m_searchPaths;
};

TEST_P(ActionManagerExFiles, PlayingMovesAndFadesTheBoundWidget) {
    Widget* loaded = load();
    ASSERT_NE(loaded, nullptr);
    const ActionObject* walk = named("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->getLoop());
    EXPECT_FLOAT_EQ(walk->getTotalTime(), 3.0f);
    ASSERT_EQ(walk->getActionNodes().size(), 1u);
    ActionNode* entry = walk->getActionNodes()[0];
    // The entry found its widget by action tag, so it must hold the very object that the finder
    // returns from the loaded tree.
    EXPECT_EQ(entry->getTargetNode(), loaded);

    entry->playAction();
    tick(0.1);  // the frame that starts the action moves nothing
    // Ten ticks of 0.1 bring the action to 1.0 s of its 3.0 s.
    for (int i = 0; i < 10; ++i) {
        tick(0.1);
    }
    // Tenths add up to 1.0 s give or take a rounding.
    EXPECT_NEAR(loaded->getPositionX(), 100.0f, 1e-3);
    EXPECT_NEAR(loaded->getPositionY(), 50.0f, 1e-3);
    EXPECT_NEAR(loaded->getOpacity(), 128, 1);
    // Now 1.0 + 2.1 = 3.1 s have passed. The extra tick carries the action past its end even if
    // the tenths add up slightly short, so the final position can be compared exactly.
    for (int i = 0; i < 21; ++i) {
        tick(0.1);
    }
    EXPECT_EQ(xy(loaded->getPosition()), std::make_pair(200.0f, 150.0f));
    EXPECT_EQ(loaded->getOpacity(), 0);
    EXPECT_TRUE(entry->isActionDone());
}

TEST_P(ActionManagerExFiles, TheFormsDifferOnlyWhereTheirFormatsDo) {
    Widget* loaded = load();
    ASSERT_NE(loaded, nullptr);
    // Without "unittime", JSON reads 0 and binary keeps 0.1.
    const ActionObject* plain = named("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getName(), "plain");
    EXPECT_FALSE(plain->getLoop());
    EXPECT_FLOAT_EQ(plain->getUnitTime(), binary() ? 0.1f : 0.0f);
    ASSERT_NE(plain->getActionNodes()[0]->buildAction(), nullptr);
    // The track spans ten steps: 10 * 0.1 = 1 s in binary and 10 * 0 = 0 s in JSON. Even with no
    // length, a spawn is built.
    EXPECT_NEAR(plain->getActionNodes()[0]->buildAction()->getDuration(), binary() ? 1.0f : 0.0f, 1e-3);

    // A binary tint frame is made at "colorr", before its green and blue are read.
    const ActionObject* tint = named("tint");
    ASSERT_NE(tint, nullptr);
    // Time 0 is not before the first frame, so the track poses the widget and the call returns
    // true.
    EXPECT_TRUE(tint->getActionNodes()[0]->updateToTime(0));
    // In binary, green and blue keep the white default of a new tint frame, 255 each.
    EXPECT_EQ(loaded->getColor(), binary() ? lumo2d::Color3B(10, 255, 255) : lumo2d::Color3B(10, 20, 30));
}

// Bool() supplies false and then true; the lambda turns them into readable suffixes for the test
// names.
INSTANTIATE_TEST_SUITE_P(Forms, ActionManagerExFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Json"; });

// Hands parsed JSON straight to the registry, so these tests need no files or search paths.
class ActionManagerExRegistry : public TimelineFixture {};

TEST_F(ActionManagerExRegistry, AFileNameKeepsItsFirstList) {
    ActionManagerEx* registry = ActionManagerEx::getInstance();
    // Null means that no list was ever stored under the name, which differs from the empty list
    // checked further down.
    EXPECT_EQ(registry->getActionList("twice.json"), nullptr);
    registry->initWithDictionary("first/twice.json", parse(R"({"actionlist": [{"name": "one"}]})"), root);
    // This path differs from the first only in its directory, so it meets the same key and its
    // list is not taken.
    registry->initWithDictionary("second/twice.json", parse(R"({"actionlist": [{"name": "two", "actionnodelist": [
        {"ActionTag": 7, "actionframelist": [{"frameid": 0, "positionx": 1}, {"frameid": 5, "positionx": 2}]}]}]})"),
                                 root);
    const lumo2d::Vector<ActionObject*>* list = registry->getActionList("twice.json");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0]->getName(), "one");
    // Lookups drop the directory as well, so even a path that was never loaded reaches the same
    // list.
    EXPECT_EQ(registry->getActionList("elsewhere/twice.json"), list);

    // An absent section stores an empty list; a missing name reads as empty.
    registry->initWithDictionary("empty.json", rapidjson::Value(), root);
    ASSERT_NE(registry->getActionList("empty.json"), nullptr);
    EXPECT_TRUE(registry->getActionList("empty.json")->empty());
    // The name is a number, not a string. The action lists no entries, so nothing has to be bound
    // and the root can be null.
    registry->initWithDictionary("nameless", parse(R"({"actionlist": [{"name": 3}]})"), nullptr);
    EXPECT_EQ((*registry->getActionList("nameless"))[0]->getName(), "");
}

TEST_F(ActionManagerExRegistry, TotalTimeIsTheLongestSpan) {
    ActionObject* object = action(R"({"name": "spans", "unittime": 0.1, "actionnodelist": [
        {"ActionTag": 1, "actionframelist": [{"frameid": 5, "opacity": 1}, {"frameid": 20, "opacity": 2}]},
        {"ActionTag": 2, "actionframelist": [{"frameid": 0, "rotation": 1}, {"frameid": 10, "rotation": 2}]}]})");
    // The first entry runs from 5 to 20, which is 15 steps against 10 for the second: 15 * 0.1 =
    // 1.5 s. Counting from frame 0 would give 2.0.
    EXPECT_FLOAT_EQ(object->getTotalTime(), 1.5f);
}

}  // namespace
}  // namespace lumostudio
