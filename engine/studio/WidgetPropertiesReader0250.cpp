#include "engine/studio/WidgetPropertiesReader0250.h"

#include "engine/base/ObjectFactory.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/ui/Widget.h"

#include <cstring>

namespace lumostudio {

using lumo2d::ui::Widget;

namespace {

using LegacyOptionReader = void (WidgetPropertiesReader0250::*)(Widget*, const rapidjson::Value&);

// The legacy names, the class that is made for each, and the option reader that reads it.
struct LegacyClass {
    const char* name;
    const char* widgetClass;
    LegacyOptionReader reader;
};

const LegacyClass kLegacyClasses[] = {
    {"Button", "Button", &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"CheckBox", "CheckBox", &WidgetPropertiesReader0250::setPropsForCheckBoxFromJsonDictionary},
    {"Label", "Text", &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"LabelAtlas", "TextAtlas", &WidgetPropertiesReader0250::setPropsForLabelAtlasFromJsonDictionary},
    {"LoadingBar", "LoadingBar", &WidgetPropertiesReader0250::setPropsForLoadingBarFromJsonDictionary},
    {"ScrollView", "ScrollView", &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
    {"TextArea", "Text", &WidgetPropertiesReader0250::setPropsForLabelFromJsonDictionary},
    {"TextButton", "Button", &WidgetPropertiesReader0250::setPropsForButtonFromJsonDictionary},
    {"TextField", "TextField", &WidgetPropertiesReader0250::setPropsForTextFieldFromJsonDictionary},
    {"ImageView", "ImageView", &WidgetPropertiesReader0250::setPropsForImageViewFromJsonDictionary},
    {"Panel", "Layout", &WidgetPropertiesReader0250::setPropsForLayoutFromJsonDictionary},
    {"Slider", "Slider", &WidgetPropertiesReader0250::setPropsForSliderFromJsonDictionary},
    {"LabelBMFont", "TextBMFont", &WidgetPropertiesReader0250::setPropsForLabelBMFontFromJsonDictionary},
    {"DragPanel", "ScrollView", &WidgetPropertiesReader0250::setPropsForScrollViewFromJsonDictionary},
};

}  // namespace

Widget* WidgetPropertiesReader0250::widgetFromJsonDictionary(const rapidjson::Value& dic) {
    const Depth depth(m_depth);
    const JsonValueReader* json = JsonValueReader::getInstance();
    const char* classname = json->getStringValue(dic, "classname");
    if (!depth.allowed() || classname == nullptr) {
        return nullptr;
    }
    const LegacyClass* legacy = nullptr;
    for (const LegacyClass& entry : kLegacyClasses) {
        if (std::strcmp(entry.name, classname) == 0) {
            legacy = &entry;
            break;
        }
    }
    Widget* widget =
        legacy != nullptr
            ? dynamic_cast<Widget*>(lumo2d::ObjectFactory::getInstance()->createObject(legacy->widgetClass))
            : nullptr;
    if (widget == nullptr) {
        return nullptr;
    }
    (this->*(legacy->reader))(widget, json->getSubDictionary(dic, "options"));
    const int children = json->getArrayCount(dic, "children");
    for (int i = 0; i < children; ++i) {
        if (Widget* child = widgetFromJsonDictionary(json->getDictionaryFromArray(dic, "children", i))) {
            widget->addChild(child);
        }
    }
    return widget;
}

}  // namespace lumostudio
