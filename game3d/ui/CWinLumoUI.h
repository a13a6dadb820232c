#pragma once
// The window every game screen derives from: filled once from a layout file, either a ui2 text or
// the JSON the UI editor writes, whose nodes become the engine's own widgets.

#include "game3d/ui/CWinUI.h"

#include <string>

namespace Json {
class Value;
}

namespace Hollo3D {

class CWinLumoUI : public CWinUI {
public:
    // A missing or unreadable layout leaves an empty window.
    explicit CWinLumoUI(const char* layoutFile);

    // A ".ui2" or ".json" file (exact, case-sensitive), read with its folder current: the widgets
    // added, or -1 for no name, another extension or a file that does not load.
    int LoadLayout(const char* name);
    // An editor document: the children gained, or -1, the window unchanged, when it does not
    // parse or is no object.
    int LoadJson(const std::string& text);
    // One node and its subtree: the node's own widget, or null.
    Hollo3D::CWidget* LoadJsonNode(const Json::Value& node);
};

}  // namespace Hollo3D
