// UI files to widget trees: the version picks the builder, the file's folder and design size are
// kept, sheets load before the tree, widgets and readers are made by class name (a user's class
// through the base reader and its custom parser), children are attached in file order, and a
// zero-size root panel takes the design size. The same files are read as JSON, stored ".uib" and
// compressed ".uib".

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/ObjectFactory.h"
#include "engine/studio/GUIReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/WidgetPropertiesReader.h"
#include "engine/studio/WidgetReader.h"
#include "engine/studio/tests/StudioProbeWidget.h"
#include "engine/studio/tests/UiFileFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"
#include "tests/support/BuildData.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::ui::Layout;
using lumo2d::ui::Widget;
using lumo2d::ui::testing::wh;
using lumo2d::ui::testing::xy;
using testing::StudioProbeWidget;
using testing::UiFileFixture;

// The names of a node's children, in order.
std::vector<std::string> uiTreeChildNames(const lumo2d::Node* node) {
    // Names come in the order getChildren holds them, so comparing the result with a literal list
    // checks attachment order as well as which children exist.
    std::vector<std::string> names;
    for (const lumo2d::Node* child : node->getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

// Gives null both when no child has the name and when the node found is not a Widget, because the
// cast runs on whatever getChildByName returns.
Widget* uiTreeWidgetNamed(lumo2d::Node* parent, const std::string& name) {
    return dynamic_cast<Widget*>(parent->getChildByName(name));
}

// Keeps every custom-property call: the class, the widget's name, and "count" and "colour" when
// the parsed options carry them.
class CustomPropertyRecorder : public lumo2d::Ref {
public:
    // One parser call. A count of -1 and an empty colour mean that the options did not carry that
    // member; isObject tells whether the options were an object at all.
    struct Call {
        std::string className;
        std::string widget;
        bool isObject;
        int count;
        std::string colour;
    };

    // Members are asked for only after IsObject, since rapidjson allows HasMember on objects
    // alone. The options may therefore be something else, which is recorded rather than skipped.
    // The strings are copied, so a record stays valid after the parsed document is gone.
    void parse(const std::string& className, Widget* widget, const rapidjson::Value& options) {
        const bool object = options.IsObject();
        calls.push_back({className, widget->getName(), object,
                         object && options.HasMember("count") ? options["count"].GetInt() : -1,
                         object && options.HasMember("colour") ? options["colour"].GetString() : ""});
    }

    // In call order; the tree test relies on this when it picks entries by index.
    std::vector<Call> calls;
};

TEST(GUIReaderVersion, FourNumbersMakeOneInteger) {
    const struct {
        const char* text;
        int version;
    } cases[] = {
        {"1.0.0.0", 1000},
        {"0.2.4.9", 249},
        {"0.2.5.0", 250},
        {"1.2.3", 0},
        {"10.0.2.0", 10020},
        {"", 0},
        {"99999999999.9.9.9", INT_MAX},
        {"-99999999999.0.0.0", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GUIReader::getInstance()->getVersionInteger(c.text), c.version) << c.text;
    }
}

TEST(GUIReaderFactory, NamesMakeWidgetsAndReaders) {
    auto* factory = lumo2d::ObjectFactory::getInstance();
    // The result is dropped: the call makes sure that the GUIReader exists before any name is
    // looked up.
    GUIReader::getInstance();
    EXPECT_EQ(factory->createObject("WidgetReader"), WidgetReader::getInstance());
    EXPECT_NE(dynamic_cast<Layout*>(WidgetPropertiesReader::createGUI("Panel")), nullptr);
    // The factory does know this name, as the check on createObject shows, but the object made is
    // no widget, so createGUI answers null. The next check is the reverse: a widget class is not
    // handed out as a reader.
    EXPECT_EQ(WidgetPropertiesReader::createGUI("WidgetReader"), nullptr);
    EXPECT_EQ(WidgetPropertiesReader::createWidgetReaderProtocol("Layout"), nullptr);
    EXPECT_EQ(WidgetPropertiesReader::createWidgetReaderProtocol("WidgetReader"), WidgetReader::getInstance());
    // "Panel" and "Label" are names used in the files and map to the readers of Layout and Text. A
    // name without such a mapping, like "DragPanel", just gets "Reader" appended.
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName("Panel"), "LayoutReader");
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName("Label"), "TextReader");
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName("DragPanel"), "DragPanelReader");
    // A widget of a class that is not built in falls back to the base reader, which is how a
    // user's own class gets its common properties read.
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(StudioProbeWidget::create()), "WidgetReader");
    // The cast selects the overload that takes a widget, since the same function also accepts a
    // name.
    EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(static_cast<Widget*>(nullptr)), "");
}

class GUIReaderFiles : public UiFileFixture {};

TEST_F(GUIReaderFiles, TheVersionPicksTheBuilder) {
    // The legacy builder has no percent positions.
    const struct {
        // Holds the JSON text with its quotes, so it can be pasted into the file as it stands;
        // null leaves the "version" member out altogether.
        const char* version;
        float percentX;
    } cases[] = {{"\"1.0.0.0\"", 0.5f}, {"\"0.2.5.0\"", 0.5f}, {"\"0.2.4.9\"", 0}, {"\"1.2.3\"", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        const std::string version = c.version != nullptr ? std::string("\"version\": ") + c.version + "," : "";
        const std::string path = write("version.json", "{" + version +
                                                           R"("widgetTree": {"classname": "Panel",
                                                              "options": {"x": 5, "positionPercentX": 0.5}}})");
        Widget* root = GUIReader::getInstance()->widgetFromJsonFile(path.c_str());
        ASSERT_NE(dynamic_cast<Layout*>(root), nullptr) << version;
        // Both builders set the plain position, so this shows that the options were read; the
        // percent below is what tells the builders apart.
        EXPECT_EQ(root->getPosition().x, 5) << version;
        EXPECT_EQ(root->getPositionPercent().x, c.percentX) << version;
    }
}

TEST_F(GUIReaderFiles, TheFolderOfTheLastFileResolvesImages) {
    GUIReader* reader = GUIReader::getInstance();
    rapidjson::Document resource;
    resource.Parse(R"({"path": "a.png"})");

    // The folder is recorded although the load fails, so even a missing file changes where later
    // images are looked for. A name without a folder resets it to empty.
    EXPECT_EQ(reader->widgetFromJsonFile("ui/main.json"), nullptr);
    EXPECT_EQ(reader->getFilePath(), "ui/");
    EXPECT_EQ(reader->widgetFromJsonFile("main.json"), nullptr);
    EXPECT_EQ(reader->getFilePath(), "");

    ASSERT_NE(reader->widgetFromJsonFile("ui/tree.json"), nullptr);
    // The result is ignored on purpose: only the folder matters here. It replaces "ui/", so the
    // paths below resolve against "other/" and not against the tree loaded first.
    reader->widgetFromJsonFile("other/next.json");
    // The last argument picks the kind of path: 0 joins it to the current folder, 1 returns it as
    // written, and 2 gives an empty string, as does a missing key.
    EXPECT_EQ(WidgetReader::getInstance()->getResourcePath(resource, "path", 0), "other/a.png");
    EXPECT_EQ(WidgetReader::getInstance()->getResourcePath(resource, "path", 1), "a.png");
    EXPECT_EQ(WidgetReader::getInstance()->getResourcePath(resource, "path", 2), "");
    EXPECT_EQ(WidgetReader::getInstance()->getResourcePath(resource, "missing", 0), "");
    // Joined to "other/", this path would climb above that folder, so it is refused with an empty
    // string rather than shortened.
    resource.Parse(R"({"path": "../../a.png"})");
    EXPECT_EQ(WidgetReader::getInstance()->getResourcePath(resource, "path", 0), "");
    resource.Parse(R"({"path": "a.png"})");

    ASSERT_NE(reader->widgetFromBinaryFile("ui/tree.uib"), nullptr);
    // The binary loader records the resolved path, with the build folder in front, whereas the
    // JSON loader keeps the folder exactly as the caller passed it.
    EXPECT_EQ(reader->getFilePath(), buildFolder() + "/ui/");
    EXPECT_EQ(WidgetReader::getInstance()->getResourcePath(resource, "path", 0), buildFolder() + "/ui/a.png");
}

TEST_F(GUIReaderFiles, DesignSizesAreRecordedByFileName) {
    GUIReader* reader = GUIReader::getInstance();
    ASSERT_NE(reader->widgetFromJsonFile("ui/tree.json"), nullptr);
    EXPECT_EQ(wh(reader->getFileDesignSize("ui/tree.json")), std::make_pair(400.0f, 300.0f));

    // A side of 0 records the window; the root panel still takes the sides as written.
    for (const char* file : {"ui/design-zero.json", "ui/design-zero.uib"}) {
        const bool binary = std::string(file).ends_with(".uib");
        Widget* root = binary ? reader->widgetFromBinaryFile(file) : reader->widgetFromJsonFile(file);
        ASSERT_NE(root, nullptr) << file;
        // One zero side replaces the whole pair: the file's 0 x 640 is recorded as 480 x 320, not
        // as 480 x 640.
        EXPECT_EQ(wh(reader->getFileDesignSize(file)), std::make_pair(480.0f, 320.0f)) << file;
        EXPECT_EQ(wh(root->getContentSize()), std::make_pair(0.0f, 640.0f)) << file;
    }
    // A file that was never loaded reports 0 x 0.
    EXPECT_EQ(wh(reader->getFileDesignSize("never-loaded.json")), std::make_pair(0.0f, 0.0f));
}

TEST_F(GUIReaderFiles, MissingDamagedAndLegacyBinaryFilesGiveNull) {
    GUIReader* reader = GUIReader::getInstance();
    const std::string tree = support::readFileBytes(buildFolder() + "/ui/tree.uib");
    // Proves that the fixture was really read. With an empty string, size() - 1 below would wrap
    // around and the cut copy would not be a cut copy.
    ASSERT_GT(tree.size(), 100u);
    EXPECT_EQ(reader->widgetFromJsonFile("ui/missing.json"), nullptr);
    EXPECT_EQ(reader->widgetFromJsonFile(write("broken.json", R"({"version": "1.0.0.0", "widgetTree": )").c_str()),
              nullptr);
    EXPECT_EQ(reader->widgetFromBinaryFile("ui/missing.uib"), nullptr);
    EXPECT_EQ(reader->widgetFromBinaryFile(write("empty.uib", "").c_str()), nullptr);
    // A single missing byte is enough for a refusal. The whole copy, written the same way further
    // down, loads, so the refusal comes from the cut and not from the place of the file.
    EXPECT_EQ(reader->widgetFromBinaryFile(write("cut.uib", tree.substr(0, tree.size() - 1)).c_str()), nullptr);
    EXPECT_EQ(reader->widgetFromBinaryFile(write("json.uib", R"({"version": "1.0.0.0"})").c_str()), nullptr);
    EXPECT_NE(reader->widgetFromBinaryFile(write("whole.uib", tree).c_str()), nullptr);

    // Older than 250: no binary form; the JSON twin goes to the legacy builder, which makes a scroll
    // view of a "DragPanel" and leaves out the classes it does not know ("ListView").
    EXPECT_EQ(reader->widgetFromBinaryFile("ui/legacy.uib"), nullptr);
    Widget* legacy = reader->widgetFromJsonFile("ui/legacy.json");
    ASSERT_NE(dynamic_cast<Layout*>(legacy), nullptr);
    EXPECT_EQ(xy(legacy->getPosition()), std::make_pair(5.0f, 5.0f));
    ASSERT_EQ(legacy->getChildrenCount(), 2);
    EXPECT_NE(dynamic_cast<Layout*>(legacy->getChildren()[0]), nullptr);
    EXPECT_EQ(xy(legacy->getChildren()[0]->getPosition()), std::make_pair(7.0f, 0.0f));
    // A list view is a scroll view too, so this cast alone would accept one; the next check rules
    // that out.
    EXPECT_NE(dynamic_cast<lumo2d::ui::ScrollView*>(legacy->getChildren()[1]), nullptr);
    EXPECT_EQ(dynamic_cast<lumo2d::ui::ListView*>(legacy->getChildren()[1]), nullptr);
}

TEST_F(GUIReaderFiles, SheetsOutsideTheFilesFolderAreNotLoaded) {
    const std::string sheet = support::readFileBytes(sourceFolder() + "/ui/ui.plist");
    // The same sheet and image are placed in a folder beside "ui/", so that both layouts below
    // point at files that exist.
    write("sheets/ui.plist", sheet);
    write("sheets/ui.png", support::readFileBytes(sourceFolder() + "/ui/ui.png"));
    // The text is split around the sheet's path, which is then the only difference between the two
    // layouts.
    const std::string layout = R"({"version": "1.0.0.0", "textures": [")";
    const std::string tree = R"("], "widgetTree": {"classname": "Panel"}})";
    auto* frames = lumo2d::SpriteFrameCache::getInstance();

    // From "ui/" this path leads to the existing "sheets/ui.plist", so the missing frame shows a
    // refusal and not a lost file. The widget tree is still built. This case must run first: once
    // the second layout has filled the cache, the null check could not hold.
    ASSERT_NE(GUIReader::getInstance()->widgetFromJsonFile(
                  write("ui/climbs.json", layout + "../sheets/ui.plist" + tree).c_str()),
              nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("ui-icon.png"), nullptr);
    ASSERT_NE(
        GUIReader::getInstance()->widgetFromJsonFile(write("inside.json", layout + "sheets/ui.plist" + tree).c_str()),
        nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("ui-icon.png"), nullptr);
}

TEST_F(GUIReaderFiles, DeepTreesStopAtTheDepthLimit) {
    std::string text = R"({"version": "1.0.0.0", "widgetTree": )";
    // Has to be larger than UibLoader::kMaxDepth; otherwise the tree would end by itself and the
    // limit would not be tested.
    const int levels = 300;
    for (int i = 0; i < levels; ++i) {
        text += R"({"classname": "StudioProbeWidget", "children": [)";
    }
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    text += "}";
    lumo2d::Node* node = GUIReader::getInstance()->widgetFromJsonFile(write("deep.json", text).c_str());
    // Counts nodes with the root as 1. Every level has at most one child, so following the first
    // child visits the whole chain. The levels beyond the limit are dropped, while those above it
    // are kept and the load succeeds.
    int depth = 0;
    for (; node != nullptr; ++depth) {
        node = node->getChildrenCount() > 0 ? node->getChildren()[0] : nullptr;
    }
    EXPECT_EQ(depth, UibLoader::kMaxDepth);
}

// Each UI file fixture in its three forms.
enum class UiForm { JSON, STORED, COMPRESSED };

// Also used as the suffix of the test names, so each result must be unique and made of letters,
// digits or underscores only, as GoogleTest demands.
std::string uiFormName(UiForm form) {
    switch (form) {
        case UiForm::JSON:
            return "Json";
        case UiForm::STORED:
            return "Stored";
        case UiForm::COMPRESSED:
            return "Compressed";
    }
    return "";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UiForm; failures then show the form by name.
void PrintTo(UiForm form, std::ostream* out) {
    *out << uiFormName(form);
}

class GUIReaderTrees : public UiFileFixture, public ::testing::WithParamInterface<UiForm> {
protected:
    static std::string path(const std::string& stem) {
        // Indexed by the enum value, so the order must match UiForm: STORED is 1 and turns "tree"
        // into "ui/tree.uib".
        const char* extensions[] = {".json", ".uib", ".z.uib"};
        return "ui/" + stem + extensions[static_cast<int>(GetParam())];
    }
    Widget* load(const std::string& stem) {
        GUIReader* reader = GUIReader::getInstance();
        const std::string file = path(stem);
        // Stored and compressed files go through the same call; the loader itself has to tell them
        // apart by their content.
        return binary() ? reader->widgetFromBinaryFile(file.c_str()) : reader->widgetFromJsonFile(file.c_str());
    }
    static bool binary() { return GetParam() != UiForm::JSON; }
};

TEST_P(GUIReaderTrees, NodesBecomeWidgetsInFileOrder) {
    // Starts with one reference, owned by the test and given up by release() at the end.
    auto* recorder = new CustomPropertyRecorder();
    // Must come before the load, because the parser is called while the widgets are built. The
    // cast turns a member of the recorder into a member of its base class, which is valid only
    // because the target passed along is a recorder.
    GUIReader::getInstance()->registerCustomParser(
        StudioProbeWidget::kClassName, recorder,
        static_cast<GUIReader::SEL_ParseEvent>(&CustomPropertyRecorder::parse));
    Widget* root = load("tree");
    // The reader is a singleton that outlives this test, so the parser is taken out again before
    // the recorder goes away, and before any assertion can end the test early.
    GUIReader::getInstance()->registerCustomParser(StudioProbeWidget::kClassName, nullptr, nullptr);

    ASSERT_NE(dynamic_cast<Layout*>(root), nullptr);
    EXPECT_EQ(wh(root->getContentSize()), std::make_pair(400.0f, 300.0f));
    // The unknown class and its subtree are left out; the sibling after it is built.
    EXPECT_EQ(uiTreeChildNames(root), (std::vector<std::string>{"probe", "panel", "sibling"}));

    Widget* probe = uiTreeWidgetNamed(root, "probe");
    ASSERT_NE(dynamic_cast<StudioProbeWidget*>(probe), nullptr);
    EXPECT_EQ(xy(probe->getPosition()), std::make_pair(200.0f, 100.0f));
    EXPECT_EQ(wh(probe->getContentSize()), std::make_pair(100.0f, 40.0f));
    EXPECT_EQ(uiTreeChildNames(probe), (std::vector<std::string>{"absolute", "percent"}));
    // Under a plain widget children move by its anchor point; under a panel they stay.
    EXPECT_EQ(xy(uiTreeWidgetNamed(probe, "absolute")->getPosition()), std::make_pair(60.0f, 30.0f));
    Widget* percent = uiTreeWidgetNamed(probe, "percent");
    EXPECT_FLOAT_EQ(percent->getPositionPercent().x, 0.6f);
    EXPECT_FLOAT_EQ(percent->getPositionPercent().y, 0.7f);
    Widget* panel = uiTreeWidgetNamed(root, "panel");
    EXPECT_EQ(xy(panel->getPosition()), std::make_pair(10.0f, 10.0f));
    EXPECT_EQ(xy(uiTreeWidgetNamed(panel, "inPanel")->getPosition()), std::make_pair(10.0f, 10.0f));

    // Every probe hands its parsed custom properties to the parser of its class.
    ASSERT_EQ(recorder->calls.size(), 5u);
    EXPECT_EQ(recorder->calls[0].className, StudioProbeWidget::kClassName);
    EXPECT_EQ(recorder->calls[0].widget, "probe");
    EXPECT_EQ(recorder->calls[0].count, 3);
    EXPECT_EQ(recorder->calls[0].colour, "red");
    EXPECT_EQ(recorder->calls[1].widget, "absolute");
    // A widget without a custom-property object still reaches the parser, so a parser has to cope
    // with options that are no object.
    EXPECT_FALSE(recorder->calls[1].isObject);
    EXPECT_EQ(recorder->calls[4].widget, "sibling");
    recorder->release();
}

TEST_P(GUIReaderTrees, SheetsLoadBeforeTheTree) {
    // JSON names sheets beside the file; binary names them as they stand.
    ASSERT_NE(load("tree"), nullptr);
    auto* frames = lumo2d::SpriteFrameCache::getInstance();
    // Each form must load one sheet and not the other: JSON looks in "ui/" and finds
    // "ui-icon.png", binary takes the plain name and finds "top-icon.png". Testing both frames
    // catches a form that loads too much.
    EXPECT_EQ(frames->getSpriteFrameByName("ui-icon.png") != nullptr, !binary());
    EXPECT_EQ(frames->getSpriteFrameByName("top-icon.png") != nullptr, binary());
}

TEST_P(GUIReaderTrees, OnlyARootPanelOfZeroSizeTakesTheDesignSize) {
    Widget* probe = load("probe-root");
    ASSERT_NE(dynamic_cast<StudioProbeWidget*>(probe), nullptr);
    // Not a panel, so its zero size stays.
    EXPECT_EQ(wh(probe->getContentSize()), std::make_pair(0.0f, 0.0f));

    // A binary file counts a design size only when it comes before the tree.
    Widget* late = load("late-design");
    ASSERT_NE(late, nullptr);
    // JSON members are found by key, so their order does not matter. In binary the panel is
    // already built when the size turns up, and it stays 0 x 0.
    const auto design = binary() ? std::make_pair(0.0f, 0.0f) : std::make_pair(400.0f, 300.0f);
    EXPECT_EQ(wh(late->getContentSize()), design);
    // With no size counted before the tree, the binary form records the window, 480 x 320, just as
    // for a side of 0.
    const auto recorded = binary() ? std::make_pair(480.0f, 320.0f) : std::make_pair(400.0f, 300.0f);
    EXPECT_EQ(wh(GUIReader::getInstance()->getFileDesignSize(path("late-design").c_str())), recorded);
}

// The last argument names the runs after their form instead of by index, so a single form can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Forms, GUIReaderTrees, ::testing::Values(UiForm::JSON, UiForm::STORED, UiForm::COMPRESSED),
                         [](const ::testing::TestParamInfo<UiForm>& info) { return uiFormName(info.param); });

}  // namespace
}  // namespace lumostudio
