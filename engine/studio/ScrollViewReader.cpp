/*
 * Adds the inner container, direction and bounce after the panel reader has run in full. In the
 * binary path that run has already called endSetBasicProperties, so the node's attributes are gone
 * through a second time with only this class's table.
 */
#include "engine/studio/ScrollViewReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/ScrollView.h"

namespace lumostudio {

using lumo2d::Size;
using lumo2d::ui::ScrollView;
using lumo2d::ui::Widget;

namespace {

const lumo2d::ObjectFactory::TInfo scrollViewReaderType =
    lumo2d::ui::registerClass<ScrollViewReader>("ScrollViewReader");

}  // namespace

ScrollViewReader* ScrollViewReader::getInstance() {
    static ScrollViewReader* instance = new ScrollViewReader();
    return instance;
}

void ScrollViewReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    LayoutReader::setPropsFromJson(widget, options);
    if (auto* scroll = dynamic_cast<ScrollView*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        scroll->setInnerContainerSize(Size(json->getFloatValue(options, "innerWidth", 200.0f),
                                           json->getFloatValue(options, "innerHeight", 200.0f)));
        scroll->setDirection(static_cast<ScrollView::Direction>(json->getIntValue(options, "direction", 1)));
        scroll->setBounceEnabled(json->getBooleanValue(options, "bounceEnable"));
    }
    // LayoutReader has already made this call; it is repeated so that it also follows the scroll
    // settings.
    setColorPropsFromJson(widget, options);
}

void ScrollViewReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    LayoutReader::setPropsFromBinary(widget, loader, options);
    auto* scroll = dynamic_cast<ScrollView*>(widget);
    // The panel part has been applied by now; the handlers below use scroll without a test.
    if (scroll == nullptr) {
        return;
    }
    // Both sides are set in one call, so each starts from the current value: a 300 x 400 container
    // whose node has only innerWidth 500 becomes 500 x 400.
    Size inner = scroll->getInnerContainerSize();
    const BinaryAttribute own[] = {
        {"innerWidth", [&](const UibNode&, const char* value) { inner.width = valueToFloat(value); }},
        {"innerHeight", [&](const UibNode&, const char* value) { inner.height = valueToFloat(value); }},
        {"direction",
         [&](const UibNode&, const char* value) {
             scroll->setDirection(static_cast<ScrollView::Direction>(valueToInt(value)));
         }},
        {"bounceEnable", [&](const UibNode&, const char* value) { scroll->setBounceEnabled(valueToBool(value)); }},
    };
    setOwnAttributesFromBinary(loader, options, own);
    scroll->setInnerContainerSize(inner);
}

}  // namespace lumostudio
