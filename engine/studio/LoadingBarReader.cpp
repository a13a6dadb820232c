/*
 * Sets up a loading bar after the base widget reader has run. The JSON path sets image,
 * nine-slice, size, direction and percent in that order. The binary path sets image, nine-slice
 * switch and direction as their attributes are met, but collects insets and percent in locals and
 * applies them once the pass is over.
 */
#include "engine/studio/LoadingBarReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/LoadingBar.h"

namespace lumostudio {

using lumo2d::Rect;
using lumo2d::Size;
using lumo2d::ui::LoadingBar;
using lumo2d::ui::Widget;

namespace {

const lumo2d::ObjectFactory::TInfo loadingBarReaderType =
    lumo2d::ui::registerClass<LoadingBarReader>("LoadingBarReader");

}  // namespace

LoadingBarReader* LoadingBarReader::getInstance() {
    static LoadingBarReader* instance = new LoadingBarReader();
    return instance;
}

void LoadingBarReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::setPropsFromJson(widget, options);
    if (auto* bar = dynamic_cast<LoadingBar*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        const Resource texture = getResourceFromJson(options, "textureData");
        bar->loadTexture(texture.path, static_cast<Widget::TextureResType>(texture.type));
        const bool scale9 = json->getBooleanValue(options, "scale9Enable");
        bar->setScale9Enabled(scale9);
        // Insets are read only when nine-slice is on; missing ones give (0, 0, 1, 1).
        if (scale9) {
            bar->setCapInsets(Rect(json->getFloatValue(options, "capInsetsX"),
                                   json->getFloatValue(options, "capInsetsY"),
                                   json->getFloatValue(options, "capInsetsWidth", 1.0f),
                                   json->getFloatValue(options, "capInsetsHeight", 1.0f)));
        }
        // Set after the texture and the nine-slice switch, so the node's width and height have the
        // last word on the size.
        bar->setContentSize(Size(json->getFloatValue(options, "width"), json->getFloatValue(options, "height")));
        bar->setDirection(json->getIntValue(options, "direction"));
        // Read as an int, so 49.9 gives 49.
        bar->setPercent(static_cast<float>(json->getIntValue(options, "percent", 100)));
    }
    setColorPropsFromJson(widget, options);
}

void LoadingBarReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    WidgetReader::setPropsFromBinary(widget, loader, options);
    auto* bar = dynamic_cast<LoadingBar*>(widget);
    Rect capInsets;
    // Taken from the bar because setPercent runs below whether or not the node names a percent: a
    // bar at 50 is set to 50 again. The 0 for another class is not used.
    int percent = bar != nullptr ? ReaderHelpers::truncateToInt(bar->getPercent()) : 0;
    const BinaryAttribute own[] = {
        {"textureData",
         [&](const UibNode& member, const char*) {
             const Resource texture = getResourceFromBinary(loader, &member);
             bar->loadTexture(texture.path, static_cast<Widget::TextureResType>(texture.type));
         }},
        {"scale9Enable", [&](const UibNode&, const char* value) { bar->setScale9Enabled(valueToBool(value)); }},
        {"capInsetsX", [&](const UibNode&, const char* value) { capInsets.origin.x = valueToFloat(value); }},
        {"capInsetsY", [&](const UibNode&, const char* value) { capInsets.origin.y = valueToFloat(value); }},
        {"capInsetsWidth", [&](const UibNode&, const char* value) { capInsets.size.width = valueToFloat(value); }},
        {"capInsetsHeight", [&](const UibNode&, const char* value) { capInsets.size.height = valueToFloat(value); }},
        {"direction", [&](const UibNode&, const char* value) { bar->setDirection(valueToInt(value)); }},
        {"percent", [&](const UibNode&, const char* value) { percent = valueToInt(value); }},
    };
    beginSetBasicProperties(widget);
    setAttributesFromBinary(widget, loader, options, attributesFor(bar, own));
    if (bar != nullptr) {
        // The insets come as four separate attributes, and scale9Enable may follow them in the
        // node, so the switch is tested only after the whole pass.
        if (bar->isScale9Enabled()) {
            bar->setCapInsets(capInsets);
        }
        bar->setPercent(static_cast<float>(percent));
    }
    // Outside the null test, because beginSetBasicProperties ran for a widget of any class.
    endSetBasicProperties(widget);
}

}  // namespace lumostudio
