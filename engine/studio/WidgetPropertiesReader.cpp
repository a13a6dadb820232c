/*
 * Drives the load of one parsed JSON UI file and resolves the class names used along the way.
 * createWidget fixes the file's directory, then handles sprite sheets, design size, widget tree
 * and animation in that order; the tree itself comes from the subclass through the virtual
 * widgetFromJsonDictionary. The static helpers turn a legacy name or a live widget into a class or
 * reader name and ask the object factory for the object.
 */
#include "engine/studio/WidgetPropertiesReader.h"

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/studio/GUIReader.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/WidgetReader.h"
#include "engine/studio/timeline/ActionManagerEx.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"

#include <map>
#include <utility>

namespace lumostudio {

using lumo2d::Size;
using lumo2d::ui::Widget;

// Holds a reference to the caller's counter, so the count rises for the scope of one node and
// falls again on every way out of it, early returns included.
WidgetPropertiesReader::Depth::Depth(int& depth) : m_depth(depth) {
    ++m_depth;
}

WidgetPropertiesReader::Depth::~Depth() {
    --m_depth;
}

// The count already includes the current node: the root is tested as 1, and a node at exactly
// kMaxDepth is still built while its children are not.
bool WidgetPropertiesReader::Depth::allowed() const {
    return m_depth <= UibLoader::kMaxDepth;
}

Widget* WidgetPropertiesReader::createWidget(const rapidjson::Value& dic, const char* fullPath, const char* fileName) {
    const JsonValueReader* json = JsonValueReader::getInstance();
    // Set before anything else, since the sheet paths below and the image paths read during the
    // tree build are resolved against it. A null path becomes the empty string because std::string
    // cannot be built from null.
    m_fileDirectory = fullPath != nullptr ? fullPath : "";
    const int textures = json->getArrayCount(dic, "textures");
    for (int i = 0; i < textures; ++i) {
        const char* sheet = json->getStringValueFromArray(dic, "textures", i, nullptr);
        // An entry that yields no string gives an empty path and is skipped; the remaining sheets
        // still load.
        const std::string path = sheet != nullptr ? ReaderHelpers::resourcePath(m_fileDirectory, sheet) : "";
        if (!path.empty()) {
            lumo2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
        }
    }
    const float width = json->getFloatValue(dic, "designWidth");
    const float height = json->getFloatValue(dic, "designHeight");
    storeDesignSize(fileName, width, height);
    // Has to follow the sheet loop, because widgets may name their images as frames of those
    // sheets.
    Widget* root = widgetFromJsonDictionary(json->getSubDictionary(dic, "widgetTree"));
    // Without a root no animation is registered, but the sheets and the design size recorded above
    // stay in place.
    if (root == nullptr) {
        return nullptr;
    }
    fitRootPanel(root, width, height);
    ActionManagerEx::getInstance()->initWithDictionary(fileName, json->getSubDictionary(dic, "animation"), root);
    return root;
}

void WidgetPropertiesReader::storeDesignSize(const char* fileName, float width, float height) {
    // The fallback replaces both sides together: 960 by 0 records the full window size, not 960 by
    // the window's height.
    const Size size = width <= 0 || height <= 0 ? lumo2d::Director::getInstance()->getWinSize() : Size(width, height);
    GUIReader::getInstance()->storeFileDesignSize(fileName, size);
}

void WidgetPropertiesReader::fitRootPanel(Widget* root, float width, float height) {
    // Classes derived from Layout pass the cast too. The size given is the one read from the file,
    // not the window fallback of storeDesignSize.
    if (root->getContentSize().equals(Size::ZERO) && dynamic_cast<lumo2d::ui::Layout*>(root) != nullptr) {
        root->setContentSize(Size(width, height));
    }
}

std::string WidgetPropertiesReader::getGUIClassName(const std::string& name) {
    static const std::map<std::string, std::string> legacyNames = {
        {"Panel", "Layout"}, {"TextArea", "Text"},        {"TextButton", "Button"},
        {"Label", "Text"},   {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"},
    };
    auto legacy = legacyNames.find(name);
    return legacy != legacyNames.end() ? legacy->second : name;
}

Widget* WidgetPropertiesReader::createGUI(const std::string& classname) {
    // The cast turns both an unknown name and an object that is no widget into null.
    return dynamic_cast<Widget*>(lumo2d::ObjectFactory::getInstance()->createObject(getGUIClassName(classname)));
}

WidgetReaderProtocol* WidgetPropertiesReader::createWidgetReaderProtocol(const std::string& classname) {
    return dynamic_cast<WidgetReaderProtocol*>(lumo2d::ObjectFactory::getInstance()->createObject(classname));
}

std::string WidgetPropertiesReader::getWidgetReaderClassName(const std::string& classname) {
    // Legacy names are mapped before the suffix is added, so "Panel" gives "LayoutReader" and
    // "Label" gives "TextReader".
    return getGUIClassName(classname) + "Reader";
}

std::string WidgetPropertiesReader::getWidgetReaderClassName(Widget* widget) {
    if (widget == nullptr) {
        return {};
    }
    // Each widget class with a reader of its own has its row, subclasses before their bases.
    static const std::pair<bool (*)(Widget*), const char*> readers[] = {
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::Button*>(w) != nullptr; }, "ButtonReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::CheckBox*>(w) != nullptr; }, "CheckBoxReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::ImageView*>(w) != nullptr; }, "ImageViewReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::TextAtlas*>(w) != nullptr; }, "TextAtlasReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::TextBMFont*>(w) != nullptr; }, "TextBMFontReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::Text*>(w) != nullptr; }, "TextReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::LoadingBar*>(w) != nullptr; }, "LoadingBarReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::Slider*>(w) != nullptr; }, "SliderReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::TextField*>(w) != nullptr; }, "TextFieldReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::ListView*>(w) != nullptr; }, "ListViewReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::PageView*>(w) != nullptr; }, "PageViewReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::ScrollView*>(w) != nullptr; }, "ScrollViewReader"},
        {[](Widget* w) { return dynamic_cast<lumo2d::ui::Layout*>(w) != nullptr; }, "LayoutReader"},
    };
    // The first match wins. A ScrollView is also a Layout, and gets "ScrollViewReader" only
    // because that row comes earlier; a new row must keep this order.
    for (const auto& [isOfClass, reader] : readers) {
        if (isOfClass(widget)) {
            return reader;
        }
    }
    return "WidgetReader";
}

void WidgetPropertiesReader::setAnchorPointForWidget(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::getInstance()->setAnchorPointForWidget(widget, options);
}

}  // namespace lumostudio
