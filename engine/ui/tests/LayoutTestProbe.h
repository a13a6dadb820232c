#pragma once
// A panel for the panel's own tests: it opens its stencil node, its dirty marks and its focus flags,
// counts the managers it is asked for, and clones into another probe.

#include "engine/ui/Layout.h"

namespace lumo2d::ui::testing {

class LayoutTestProbe : public Layout {
public:
    static LayoutTestProbe* create() {
        auto* layout = new LayoutTestProbe();
        layout->init();
        layout->autorelease();
        return layout;
    }

    LayoutManager* createLayoutManager() override {
        ++managersMade;
        return Layout::createLayoutManager();
    }

    DrawNode* stencil() const { return m_clippingStencil; }
    bool layoutDirty() const { return m_doLayoutDirty; }
    TextureResType imageTexType() const { return m_bgImageTexType; }
    void setFocusFlags(bool loopFocus, bool passFocusToChild) {
        m_loopFocus = loopFocus;
        m_passFocusToChild = passFocusToChild;
    }

    int managersMade = 0;

protected:
    Widget* createCloneInstance() override { return LayoutTestProbe::create(); }
};

}  // namespace lumo2d::ui::testing
