// Registers a widget and a single-instance class by name. Nothing refers to anything in this file.

#include "engine/ui/ClassRegistration.h"
#include "engine/ui/Widget.h"

namespace {

class ProbeWidget : public lumo2d::ui::Widget {
public:
    static ProbeWidget* create() {
        auto* widget = new ProbeWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    std::string getDescription() const override { return "ProbeWidget"; }
};

class ProbeReader : public lumo2d::Ref {
public:
    static ProbeReader* getInstance() {
        static ProbeReader* instance = new ProbeReader();
        return instance;
    }
};

const lumo2d::ObjectFactory::TInfo probeWidgetType = lumo2d::ui::registerClass<ProbeWidget>("UiProbeWidget");
const lumo2d::ObjectFactory::TInfo probeReaderType = lumo2d::ui::registerClass<ProbeReader>("UiProbeReader");

}  // namespace
