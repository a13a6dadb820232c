// Shows the editor files in the window host: a scene whose nodes carry render components, one for
// a UI file (buttons, a check box, an image and texts) and one for an armature playing "walk".
// Runs for the given number of seconds (default 5), then prints the frames shown and exits. The
// files come from LUMORA_TEST_DATA, else the source tree's tests/data.

#include "apps/lumora/DemoHost.h"
#include "engine/2d/Node.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/components/ComRender.h"
#include "engine/studio/components/ComponentData.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A node at (x, y) carrying a render component made from the JSON record; null when it fails.
lumo2d::Node* renderedNode(const std::string& recordText, float x, float y) {
    rapidjson::Document record;
    if (!lumostudio::JsonValueReader::parse(record, recordText.data(), recordText.size())) {
        return nullptr;
    }
    lumostudio::ComponentData data;
    data.json = &record;
    auto* render =
        dynamic_cast<lumostudio::ComRender*>(lumo2d::ObjectFactory::getInstance()->createObject("ComRender"));
    if (render == nullptr || !render->serialize(&data)) {
        std::fprintf(stderr, "studio demo: cannot show %s\n", recordText.c_str());
        return nullptr;
    }
    lumo2d::Node* node = lumo2d::Node::create();
    node->setPosition(x, y);
    node->addComponent(render);
    return node;
}

class StudioScene : public lumo2d::Scene {
public:
    static StudioScene* create() {
        auto* scene = new StudioScene();
        scene->init();
        scene->autorelease();
        const char* ui = R"({"classname": "GUIComponent", "name": "ui",
            "fileData": {"path": "studio/ui/ui/readers.json", "resourceType": 0}})";
        const char* walker = R"({"classname": "LMArmature", "name": "walker",
            "fileData": {"path": "studio/armature/walker.ExportJson", "resourceType": 0},
            "selectedactionname": "walk"})";
        for (lumo2d::Node* node : {renderedNode(ui, 0, 20), renderedNode(walker, 500, 180)}) {
            if (node != nullptr) {
                scene->addChild(node);
            }
        }
        return scene;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const char* data = std::getenv("LUMORA_TEST_DATA");
    lumo2d::FileUtils::getInstance()->addSearchPath(data != nullptr ? data : LUMORA_STUDIO_DEMO_DATA);
    return demo::runEngineDemo("Lumora studio", "studio demo", seconds, [] { return StudioScene::create(); });
}
