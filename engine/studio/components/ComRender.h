#pragma once
// The scene component that gives its node visible content: from its record it builds one node (a
// sprite, a sheet frame, a tile map, a particle system, an armature or a UI file's widget tree),
// keeps it, adds it to the owner on enter with the node's own z-order and tag, and removes it on
// exit. serialize answers false when the record is incomplete or the node cannot be built; a
// malformed armature export also logs "read json file[<path>] error!".

#include "engine/base/Component.h"

#include <rapidjson/document.h>

#include <string>

namespace lumo2d {
class Node;
}

namespace lumostudio {

struct ComponentRecord;

class ComRender : public lumo2d::Component {
public:
    static ComRender* create();
    ~ComRender() override;

    bool init() override { return true; }
    void onEnter() override;
    void onExit() override;
    bool serialize(void* r) override;

    virtual lumo2d::Node* getNode() const { return m_renderNode; }
    // Releases the node held before and keeps this one (null keeps none).
    virtual void setNode(lumo2d::Node* node);

    static bool loadJsonDocument(const std::string& fileName, rapidjson::Document& document);

protected:
    ComRender();

private:
    bool buildFromFile(const ComponentRecord& record, const std::string& path);
    bool buildSheetFrame(const ComponentRecord& record, const std::string& path, const std::string& listPath);
    bool buildArmatureFromJson(const ComponentRecord& record, const std::string& path);
    bool buildArmatureFromBinary(const ComponentRecord& record, const std::string& path);
    bool buildArmature(const ComponentRecord& record, const std::string& path, const std::string& armatureName);
    // Keeps the node; false when there is none.
    bool keep(lumo2d::Node* node);

    lumo2d::Node* m_renderNode = nullptr;  // retained
};

}  // namespace lumostudio
