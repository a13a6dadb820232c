/*
 * Adds the list's own options once the scroll-view reader has finished. Both readers look at the
 * "direction" key: the first run passes it on as a ScrollView direction, and this one reads it
 * again as a ListView direction, so the later call decides.
 */
#include "engine/studio/ListViewReader.h"

#include "engine/studio/JsonValueReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/ui/ClassRegistration.h"
#include "engine/ui/ListView.h"

namespace lumostudio {

using lumo2d::ui::ListView;
using lumo2d::ui::Widget;

namespace {

const lumo2d::ObjectFactory::TInfo listViewReaderType = lumo2d::ui::registerClass<ListViewReader>("ListViewReader");

}  // namespace

ListViewReader* ListViewReader::getInstance() {
    static ListViewReader* instance = new ListViewReader();
    return instance;
}

void ListViewReader::setPropsFromJson(Widget* widget, const rapidjson::Value& options) {
    ScrollViewReader::setPropsFromJson(widget, options);
    if (auto* list = dynamic_cast<ListView*>(widget)) {
        const JsonValueReader* json = JsonValueReader::getInstance();
        // The default here is 2, while ScrollViewReader uses 1 for the same missing key; running
        // after it is what makes the list's default hold.
        list->setDirection(static_cast<ListView::Direction>(json->getIntValue(options, "direction", 2)));
        list->setGravity(static_cast<ListView::Gravity>(json->getIntValue(options, "gravity", 3)));
        list->setItemsMargin(json->getFloatValue(options, "itemMargin"));
    }
}

void ListViewReader::setPropsFromBinary(Widget* widget, const UibLoader* loader, const UibNode* options) {
    ScrollViewReader::setPropsFromBinary(widget, loader, options);
    auto* list = dynamic_cast<ListView*>(widget);
    // The scroll-view part is already applied by now. Stopping here keeps the handlers, which use
    // list without a test, from running on another class.
    if (list == nullptr) {
        return;
    }
    const BinaryAttribute own[] = {
        {"direction",
         [&](const UibNode&, const char* value) {
             list->setDirection(static_cast<ListView::Direction>(valueToInt(value)));
         }},
        {"gravity", [&](const UibNode&,
                        const char* value) { list->setGravity(static_cast<ListView::Gravity>(valueToInt(value))); }},
        {"itemMargin", [&](const UibNode&, const char* value) { list->setItemsMargin(valueToFloat(value)); }},
    };
    setOwnAttributesFromBinary(loader, options, own);
}

}  // namespace lumostudio
