#pragma once
// A widget class that a user of the engine might add: registered by name as "StudioProbeWidget"
// (StudioProbeWidget.cpp) with no reader of its own, so the builders read it with the base reader and
// hand it its custom properties. It keeps the size it is given, and its renderer is 100 x 40.

#include "engine/ui/Widget.h"

#include <string>

namespace lumostudio::testing {

class StudioProbeWidget : public lumo2d::ui::Widget {
public:
    static constexpr const char* kClassName = "StudioProbeWidget";

    static StudioProbeWidget* create() {
        auto* widget = new StudioProbeWidget();
        if (!widget->init()) {
            delete widget;
            return nullptr;
        }
        widget->autorelease();
        return widget;
    }

    bool init() override {
        if (!Widget::init()) {
            return false;
        }
        ignoreContentAdaptWithSize(false);
        return true;
    }
    std::string getDescription() const override { return "StudioProbeWidget"; }
    lumo2d::Size getVirtualRendererSize() const override { return lumo2d::Size(100, 40); }
};

}  // namespace lumostudio::testing
