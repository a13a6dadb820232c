// The render component: the node each kind of record builds, records it refuses (incomplete ones
// and ones whose file cannot make a node), the armature export's log line, and the node joining
// and leaving the owner.

#include "engine/2d/ParticleSystemQuad.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/renderer/TextureCache.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/components/ComRender.h"
#include "engine/studio/components/tests/ComponentFixture.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lumostudio {
namespace {

namespace fs = std::filesystem;

// A render record; the binary form keeps the positions its reader uses (class 1, name 2,
// resource 4, movement 6).
struct RenderRecord {
    // The defaults describe a record that points straight at a file, so a row such as {"LMSprite",
    // "hero.png"} is enough. Passing "" as the resource type is not the same as omitting it: the
    // omitted argument gives "0", the empty one drops the key from the JSON form.
    RenderRecord(std::string className, std::string path, std::string resourceType = "0", std::string plistFile = "",
                 std::string movement = "")
        : className(std::move(className)),
          path(std::move(path)),
          resourceType(std::move(resourceType)),
          plistFile(std::move(plistFile)),
          movement(std::move(movement)) {}

    std::string className;
    std::string path;
    std::string resourceType;  // empty: none
    std::string plistFile;
    std::string movement;

    // Joins the text without escaping, so no value may hold a quote or a backslash. The resource
    // type goes in unquoted and becomes a JSON number: {"LMSprite", "hero.png"} gives
    // {"classname": "LMSprite", "fileData": {"path": "hero.png", "resourceType": 0}}. Empty
    // optional values leave their keys out altogether.
    std::string json() const {
        std::string text = R"({"classname": ")" + className + R"(", "fileData": {"path": ")" + path + R"(")";
        if (!plistFile.empty()) {
            text += R"(, "plistFile": ")" + plistFile + R"(")";
        }
        if (!resourceType.empty()) {
            text += R"(, "resourceType": )" + resourceType;
        }
        // This closes fileData, so the movement that may follow lands at the top level of the
        // record.
        text += "}";
        if (!movement.empty()) {
            text += R"(, "selectedactionname": ")" + movement + R"(")";
        }
        return text + "}";
    }

    // Unlike json(), this writes each key even when its value is empty, because leaving one out
    // would shift those behind it: __type is 0, attribute 3 and loop 5, and they are here to hold
    // those places. All the values except the two objects are strings, and an empty resource type
    // is written as "-1".
    std::string binary() const {
        return R"({"__type": "ComRender", "classname": ")" + className + R"(", "name": "", "attribute": {}, )" +
               R"("fileData": {"path": ")" + path + R"(", "plistFile": ")" + plistFile + R"(", "resourceType": ")" +
               (resourceType.empty() ? "-1" : resourceType) + R"("}, "loop": "0", "selectedactionname": ")" + movement +
               R"("})";
    }
};

// Writes one line per node, parents before children, indented two spaces per level, with
// description, name, position and size. Two trees can then be compared as plain strings, and a
// failed comparison prints both.
std::string describeWidgetTree(lumo2d::Node* node, int depth = 0) {
    std::ostringstream out;
    out << std::string(depth * 2, ' ') << node->getDescription() << " " << node->getName() << " "
        << node->getPosition().x << "," << node->getPosition().y << " " << node->getContentSize().width << "x"
        << node->getContentSize().height << "\n";
    for (lumo2d::Node* child : node->getChildren()) {
        out << describeWidgetTree(child, depth + 1);
    }
    return out.str();
}

// The three nodes differ in name, and the two children in position, so a node that is dropped,
// misplaced or attached at the wrong level changes the text describeWidgetTree gives.
constexpr const char* kPanelFile = R"({"version": "1.0.0.0", "designWidth": 200, "designHeight": 100,
  "widgetTree": {"classname": "Panel", "options": {"name": "root", "width": 200, "height": 100},
    "children": [
      {"classname": "Label", "options": {"name": "label", "x": 10, "y": 20, "text": "hi", "fontSize": 12},
       "children": []},
      {"classname": "Panel", "options": {"name": "box", "x": 50, "y": 40, "width": 30, "height": 20},
       "children": []}]}})";

class RenderComponent : public testing::ComponentFixture {
protected:
    // The base SetUp has to come first, since write() and files belong to it. LUMORA_TEST_DATA
    // must be set, as the images and the sheet are copied from its studio/armature/chain files.
    void SetUp() override {
        ComponentFixture::SetUp();
        const fs::path chain = fs::path(std::getenv("LUMORA_TEST_DATA")) / "studio" / "armature" / "chain";
        // The empty hero.png is written to learn which folder write() uses. The real image then
        // replaces it, which is why that copy, unlike the others, has to allow overwriting.
        const fs::path folder = fs::path(write("hero.png", "")).parent_path();
        m_folder = folder.string() + "/";
        fs::copy_file(chain.string() + ".png", folder / "hero.png", fs::copy_options::overwrite_existing);
        // A readable image whose name contains ".png" but does not end in it; the table in
        // BuildsTheNodeItsRecordNames expects a sprite from it.
        fs::copy_file(chain.string() + ".png", folder / "a.png.bak");
        fs::create_directories(folder / "ui");
        // Image and list share the base name "sheet" and the folder ui, which is what
        // SheetFrameLoadsTheSheetBesideItsList relies on to find the one from the other.
        fs::copy_file(chain.string() + ".png", folder / "ui" / "sheet.png");
        fs::copy_file(chain.string() + ".plist", folder / "ui" / "sheet.plist");
        // Lets records name these files by relative paths such as "hero.png" or "ui/sheet.plist".
        files->addSearchPath(m_folder);
    }

    // Gives the full path, for checks that compare whole paths, such as a texture's cache key or a
    // log line. m_folder already ends in a slash.
    std::string at(const std::string& name) const { return m_folder + name; }

    // The component after serialize, or null when serialize said false.
    ComRender* build(bool binary, const RenderRecord& text) {
        auto* render = dynamic_cast<ComRender*>(lumo2d::ObjectFactory::getInstance()->createObject("ComRender"));
        EXPECT_NE(render, nullptr);
        // The record lives in this local and is gone when build returns, so a test can look at the
        // component afterwards but not at the data it was read from.
        auto made = record(binary, binary ? text.binary() : text.json());
        return render->serialize(made->data()) ? render : nullptr;
    }

    // Writes JSON text and its binary twin (name + ".uib"); answers the JSON's path.
    std::string writeTwins(const std::string& name, const std::string& text) {
        // The twin's name is the whole JSON name plus the suffix, so panel.json gets
        // panel.json.uib beside it. Converting needs python3 on the path; if it fails, the test is
        // marked failed with the script's error output, but the JSON path is still returned.
        const std::string path = write(name, text);
        const std::string writer = std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio/make_uib.py";
        const support::ProcessResult made = support::runProcess({"python3", writer, path, path + ".uib"});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return path;
    }

private:
    std::string m_folder;
};

TEST_F(RenderComponent, BuildsTheNodeItsRecordNames) {
    using Check = std::function<bool(lumo2d::Node*)>;
    const Check sprite = [](lumo2d::Node* n) { return dynamic_cast<lumo2d::Sprite*>(n) != nullptr; };
    const Check map = [](lumo2d::Node* n) { return dynamic_cast<lumo2d::TMXTiledMap*>(n) != nullptr; };
    const Check particles = [](lumo2d::Node* n) {
        // Beyond the type, this pins the position to 0,0, so a system that kept a position from
        // elsewhere would fail the row.
        return dynamic_cast<lumo2d::ParticleSystemQuad*>(n) != nullptr && n->getPosition().x == 0 &&
               n->getPosition().y == 0;
    };
    const Check armature = [](lumo2d::Node* n) { return dynamic_cast<Armature*>(n) != nullptr; };
    // An empty std::function converts to false, so one field holds both the expected result of
    // serialize and the check for the node.
    const Check none;
    struct Case {
        RenderRecord record;
        Check built;  // empty: serialize gives false
    };
    // With type "0" the path names a file; with "1" it names a frame of the sheet given by the
    // plist, which the table refuses for a tiled map. Type "2" and an absent type are refused even
    // though hero.png exists, so those rows fail on the type and not on the file.
    const Case cases[] = {
        {{"LMSprite", "hero.png"}, sprite},
        {{"LMSprite", "hero.jpg"}, none},
        {{"LMSprite", "a.png.bak"}, sprite},
        {{"LMSprite", "hero.png", ""}, none},
        {{"LMSprite", "hero.png", "2"}, none},
        {{"LMTMXTiledMap", "tmx/grid_xml.tmx"}, map},
        {{"LMTMXTiledMap", "hero.png"}, none},
        {{"LMParticleSystemQuad", "particles/gravity.plist"}, particles},
        {{"LMArmature", "armature/walker.ExportJson"}, armature},
        {{"LMArmature", "armature/walker"}, none},
        {{"LMArmature", "hero.png"}, none},
        {{"GUIComponent", "armature/walker"}, none},
        {{"LMOther", "hero.png"}, none},
        {{"LMTMXTiledMap", "mid.png", "1", "ui/sheet.plist"}, none},
        // Files that make no node.
        {{"LMSprite", "missing.png"}, none},
        {{"LMTMXTiledMap", "missing.tmx"}, none},
        {{"GUIComponent", "missing.json"}, none},
        {{"LMSprite", "missing-frame.png", "1", "ui/sheet.plist"}, none},
    };
    std::vector<std::string> binaryTexts;
    // Rows without a resource type are converted too, although the binary pass skips them, so that
    // index i means the same row in cases and in binaries.
    for (const Case& c : cases) {
        binaryTexts.push_back(c.record.binary());
    }
    auto binaries = binaryRecords(binaryTexts);
    for (bool binary : {false, true}) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.record.className + " " + c.record.path + " type " + c.record.resourceType +
                         (binary ? " binary" : " json"));
            if (binary && c.record.resourceType.empty()) {
                continue;  // a binary record always has a type
            }
            // A new component for each row, so a node left by an earlier record cannot satisfy the
            // check.
            auto* render = dynamic_cast<ComRender*>(lumo2d::ObjectFactory::getInstance()->createObject("ComRender"));
            ASSERT_NE(render, nullptr);
            // Declared outside the if because serialize reads from it further down.
            std::unique_ptr<testing::JsonComponentRecord> json;
            if (!binary) {
                json = std::make_unique<testing::JsonComponentRecord>(c.record.json());
            }
            const bool built = render->serialize(binary ? binaries->data(i) : json->data());
            EXPECT_EQ(built, bool(c.built));
            // Both are needed: calling an empty check would throw std::bad_function_call, and a
            // refused record has no node to look at. A mismatch has already been reported by the
            // line above.
            if (built && c.built) {
                EXPECT_TRUE(c.built(render->getNode()));
                // Neither form of these records carries a name, JSON having no such key and binary
                // an empty one, so the component falls back to the class name.
                EXPECT_EQ(render->getName(), c.record.className);
            }
        }
    }
}

TEST_F(RenderComponent, SheetFrameLoadsTheSheetBesideItsList) {
    ComRender* render = build(false, {"LMSprite", "mid.png", "1", "ui/sheet.plist"});
    ASSERT_NE(render, nullptr);
    // The test never loads the sheet itself, so finding the frame in the cache shows that
    // serialize did.
    lumo2d::SpriteFrame* frame = lumo2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("mid.png");
    ASSERT_NE(frame, nullptr);
    auto* sprite = dynamic_cast<lumo2d::Sprite*>(render->getNode());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), frame->getTexture());
    EXPECT_EQ(sprite->getContentSize().width, 20);
    EXPECT_EQ(sprite->getContentSize().height, 10);
    // The cache key is the full path of ui/sheet.png, so the image was looked up in the list's own
    // folder.
    EXPECT_EQ(frame->getTexture(),
              lumo2d::Director::getInstance()->getTextureCache()->getTextureForKey(at("ui/sheet.png")));
}

TEST_F(RenderComponent, UnreadableArmatureExportsLogAndFail) {
    // Nothing is written under this name, so it covers the absent file. The others each get one
    // step further: text cut off inside the array, no armature_data, an empty array, an entry
    // without a name, and a name that is a number.
    const std::string missing = at("gone.ExportJson");
    const std::string unparsable = write("bad.ExportJson", "{\"armature_data\": [");
    const std::string noData = write("none.ExportJson", "{}");
    const std::string emptyData = write("empty.ExportJson", R"({"armature_data": []})");
    const std::string noName = write("nameless.ExportJson", R"({"armature_data": [{"version": 1.1}]})");
    const std::string numberName = write("number.ExportJson", R"({"armature_data": [{"name": 3}]})");
    for (const std::string& path : {missing, unparsable, noData, emptyData, noName, numberName}) {
        SCOPED_TRACE(path);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(build(false, {"LMArmature", path}), nullptr);
        // The whole output is compared, so a second message, or a path written in another form
        // than the record's, also fails.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "lumo2d: read json file[" + path + "] error!\n");
    }
}

TEST_F(RenderComponent, JsonAndBinaryUiFilesGiveEqualTrees) {
    const std::string json = writeTwins("panel.json", kPanelFile);
    // Both records are JSON; what differs is the form of the UI file they point to.
    ComRender* fromJson = build(false, {"GUIComponent", json});
    ComRender* fromBinary = build(false, {"GUIComponent", json + ".uib"});
    ASSERT_NE(fromJson, nullptr);
    ASSERT_NE(fromBinary, nullptr);
    ASSERT_NE(dynamic_cast<lumo2d::ui::Widget*>(fromJson->getNode()), nullptr);
    const std::string tree = describeWidgetTree(fromJson->getNode());
    // Without this, two trees that had both lost their children would still compare equal.
    EXPECT_NE(tree.find("label"), std::string::npos) << tree;
    EXPECT_EQ(describeWidgetTree(fromBinary->getNode()), tree);
}

TEST_F(RenderComponent, BinaryArmatureFilePlaysItsMovement) {
    const fs::path source = fs::path(std::getenv("LUMORA_TEST_DATA")) / "studio" / "armature" / "walker.ExportJson";
    std::ifstream in(source);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The export is copied into the test's folder because the twin is written beside its source
    // and then changed below.
    const std::string json = writeTwins("walker.json", text);
    {
        // The editor writes its tag at the start of the header, which the loader does not read; a
        // file starting with a zero byte counts as empty.
        std::fstream binary(json + ".uib", std::ios::binary | std::ios::in | std::ios::out);
        binary.write("LMStudio", 8);
    }
    for (bool binaryRecord : {false, true}) {
        ComRender* render = build(binaryRecord, {"LMArmature", json + ".uib", "0", "", "walk"});
        ASSERT_NE(render, nullptr);
        auto* armature = dynamic_cast<Armature*>(render->getNode());
        ASSERT_NE(armature, nullptr);
        EXPECT_EQ(armature->getName(), "walker");
        // The armature has not been added to any scene here, so the movement must have been
        // started by serialize itself.
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "walk");
    }
    // The zero byte is built by count because a literal starting with it would end there and give
    // an empty string.
    write("zero.uib", std::string(1, '\0') + "rest");
    write("garbage.uib", "not a container");
    for (const char* name : {"zero.uib", "garbage.uib", "absent.uib"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(build(false, {"LMArmature", at(name)}), nullptr);
    }
}

TEST_F(RenderComponent, NodeJoinsTheOwnerOnEnterAndLeavesOnExit) {
    ComRender* render = build(false, {"LMSprite", "hero.png"});
    ASSERT_NE(render, nullptr);
    lumo2d::Node* node = render->getNode();
    // Set before the node has a parent, to show that joining the owner keeps both values.
    node->setLocalZOrder(4);
    node->setTag(9);
    lumo2d::Node* owner = lumo2d::Node::create();
    scene->addChild(owner);
    owner->addComponent(render);
    ASSERT_EQ(node->getParent(), owner);
    EXPECT_EQ(owner->getChildByTag(9), node);
    EXPECT_EQ(node->getLocalZOrder(), 4);
    // Removal goes by the component's name, which is the class name here because the record gives
    // none.
    owner->removeComponent("LMSprite");
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_TRUE(owner->getChildren().empty());
}

TEST_F(RenderComponent, SecondSerializeReleasesTheFirstNode) {
    auto* render = dynamic_cast<ComRender*>(lumo2d::ObjectFactory::getInstance()->createObject("ComRender"));
    ASSERT_NE(render, nullptr);
    auto first = record(false, RenderRecord{"LMSprite", "hero.png"}.json());
    ASSERT_TRUE(render->serialize(first->data()));
    lumo2d::Node* node = render->getNode();
    // Keeps the first node alive after the component lets go, so that its count can still be read.
    // No frame runs between the two readings, so the drop by exactly one is the component's own
    // reference.
    node->retain();
    const unsigned held = node->getReferenceCount();
    auto second = record(false, RenderRecord{"LMSprite", "a.png.bak"}.json());
    ASSERT_TRUE(render->serialize(second->data()));
    EXPECT_NE(render->getNode(), node);
    EXPECT_EQ(node->getReferenceCount(), held - 1);
    node->release();

    // From here on come the empty cases: a cleared node, no record at all, and a record without
    // contents, which serialize must refuse rather than read.
    render->setNode(nullptr);
    EXPECT_EQ(render->getNode(), nullptr);
    EXPECT_FALSE(render->serialize(nullptr));
    ComponentData empty;
    EXPECT_FALSE(render->serialize(&empty));
}

}  // namespace
}  // namespace lumostudio
