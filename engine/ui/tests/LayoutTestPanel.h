#pragma once
// A panel for the layout-manager tests: a widget of a given size that lays out its own children
// with a fresh manager of its kind on each doLayout.

#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/LinearHorizontalLayoutManager.h"
#include "engine/ui/LinearVerticalLayoutManager.h"
#include "engine/ui/RelativeLayoutManager.h"
#include "engine/ui/Widget.h"

namespace lumo2d::ui::testing {

class LayoutTestPanel : public Widget, public LayoutProtocol {
public:
    enum class Kind { VERTICAL, HORIZONTAL, RELATIVE };

    static LayoutTestPanel* create(Kind kind, const Size& size) {
        auto* panel = new LayoutTestPanel(kind);
        panel->init();
        panel->ignoreContentAdaptWithSize(false);
        panel->setContentSize(size);
        panel->autorelease();
        return panel;
    }

    LayoutManager* createLayoutManager() override {
        switch (m_kind) {
            case Kind::VERTICAL:
                return LinearVerticalLayoutManager::create();
            case Kind::HORIZONTAL:
                return LinearHorizontalLayoutManager::create();
            case Kind::RELATIVE:
                return RelativeLayoutManager::create();
        }
        return nullptr;
    }
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }
    void doLayout() override { createLayoutManager()->doLayout(this); }

private:
    explicit LayoutTestPanel(Kind kind) : m_kind(kind) {}

    Kind m_kind;
};

}  // namespace lumo2d::ui::testing
