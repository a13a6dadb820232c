/*
 * Reads a UI file, finds its version and passes the parsed content to the builder for that
 * version, which returns the root widget. The constructor registers the reader and widget classes
 * by name, so the instance has to exist before a builder makes widgets. The folder of the current
 * file, the design sizes and the custom parsers are kept on the instance, where other code can get
 * at them while a tree is built. Each load overwrites the folder, so loads must not overlap.
 */
#include "engine/studio/GUIReader.h"

#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/ButtonReader.h"
#include "engine/studio/CheckBoxReader.h"
#include "engine/studio/ImageViewReader.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/LayoutReader.h"
#include "engine/studio/ListViewReader.h"
#include "engine/studio/LoadingBarReader.h"
#include "engine/studio/PageViewReader.h"
#include "engine/studio/ScrollViewReader.h"
#include "engine/studio/SliderReader.h"
#include "engine/studio/TextAtlasReader.h"
#include "engine/studio/TextBMFontReader.h"
#include "engine/studio/TextFieldReader.h"
#include "engine/studio/TextReader.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/WidgetPropertiesReader0250.h"
#include "engine/studio/WidgetPropertiesReader0300.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ClassRegistration.h"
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

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lumostudio {

using lumo2d::ui::Widget;

namespace {

// C atoi of a version part, without its overflow.
int64_t guiReaderVersionPart(const std::string& text) {
    // A text that doesn't start with a number gives 0, and trailing characters are ignored: "5b"
    // gives 5. Larger values stop at the int limits.
    return std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT_MIN, INT_MAX);
}

}  // namespace

GUIReader::GUIReader() {
    m_fileDesignSizes.max_load_factor(1.0f);
    // The builders make every widget by name: the names must be there whatever the link kept.
    using lumo2d::ui::registerClass;
    // The names come in pairs: each widget class registered further down has a reader here, called
    // by the widget's name plus "Reader".
    registerClass<ButtonReader>("ButtonReader");
    registerClass<CheckBoxReader>("CheckBoxReader");
    registerClass<ImageViewReader>("ImageViewReader");
    registerClass<TextAtlasReader>("TextAtlasReader");
    registerClass<TextReader>("TextReader");
    registerClass<TextBMFontReader>("TextBMFontReader");
    registerClass<LayoutReader>("LayoutReader");
    registerClass<ScrollViewReader>("ScrollViewReader");
    registerClass<ListViewReader>("ListViewReader");
    registerClass<PageViewReader>("PageViewReader");
    registerClass<LoadingBarReader>("LoadingBarReader");
    registerClass<SliderReader>("SliderReader");
    registerClass<TextFieldReader>("TextFieldReader");
    registerClass<lumo2d::ui::Button>("Button");
    registerClass<lumo2d::ui::CheckBox>("CheckBox");
    registerClass<lumo2d::ui::ImageView>("ImageView");
    registerClass<lumo2d::ui::Text>("Text");
    registerClass<lumo2d::ui::TextAtlas>("TextAtlas");
    registerClass<lumo2d::ui::TextBMFont>("TextBMFont");
    registerClass<lumo2d::ui::LoadingBar>("LoadingBar");
    registerClass<lumo2d::ui::Slider>("Slider");
    registerClass<lumo2d::ui::Layout>("Layout");
    registerClass<lumo2d::ui::PageView>("PageView");
    registerClass<lumo2d::ui::ScrollView>("ScrollView");
    registerClass<lumo2d::ui::ListView>("ListView");
    registerClass<lumo2d::ui::TextField>("TextField");
}

GUIReader* GUIReader::getInstance() {
    static GUIReader* instance = new GUIReader();
    return instance;
}

int GUIReader::getVersionInteger(const char* str) const {
    if (str == nullptr || std::strlen(str) < 7) {
        return 0;
    }
    std::string rest = str;
    int64_t parts[4] = {};
    for (int64_t& part : parts) {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos) {
            part = guiReaderVersionPart(rest);
            // Without a dot the whole rest is the part, and the rest then loses its last character
            // before the next round. With four parts this happens only on the last one. "1.2.345"
            // has three, so its parts are 1, 2, 345 and 34, which gives 4684.
            rest = rest.substr(0, rest.empty() ? 0 : rest.size() - 1);
        } else {
            part = guiReaderVersionPart(rest.substr(0, dot));
            rest = rest.substr(dot + 1);
        }
    }
    // The parts lie within the int range, so the weighted sum fits easily in 64 bits. Only the
    // final result has to be clamped.
    const int64_t version = parts[0] * 1000 + parts[1] * 100 + parts[2] * 10 + parts[3];
    return static_cast<int>(std::clamp<int64_t>(version, INT_MIN, INT_MAX));
}

void GUIReader::storeFileDesignSize(const char* fileName, const lumo2d::Size& size) {
    const std::string name = fileName != nullptr ? fileName : "";
    // Two entries per file, keyed by name plus suffix: "main.json" is stored under
    // "main.jsonwidth" and "main.jsonheight". Storing again replaces both, and a null name counts
    // as an empty one.
    m_fileDesignSizes[name + "width"] = lumo2d::Value(size.width);
    m_fileDesignSizes[name + "height"] = lumo2d::Value(size.height);
}

lumo2d::Size GUIReader::getFileDesignSize(const char* fileName) const {
    const std::string name = fileName != nullptr ? fileName : "";
    auto width = m_fileDesignSizes.find(name + "width");
    auto height = m_fileDesignSizes.find(name + "height");
    if (width == m_fileDesignSizes.end() || height == m_fileDesignSizes.end()) {
        return lumo2d::Size::ZERO;
    }
    return lumo2d::Size(width->second.asFloat(), height->second.asFloat());
}

void GUIReader::registerCustomParser(const std::string& className, lumo2d::Ref* target, SEL_ParseEvent selector) {
    // Both maps are written together under the same key, so a target and its selector always
    // belong to the same registration.
    m_mapObject[className] = target;
    m_mapParseSelector[className] = selector;
}

void GUIReader::parseCustomProperties(const std::string& className, Widget* widget,
                                      const rapidjson::Value& customOptions) const {
    auto target = m_mapObject.find(className);
    auto selector = m_mapParseSelector.find(className);
    // A null target or selector can be registered and is skipped here, which makes registering
    // null a way to switch a class's parser off.
    if (target == m_mapObject.end() || selector == m_mapParseSelector.end() || target->second == nullptr ||
        selector->second == nullptr) {
        return;
    }
    (target->second->*(selector->second))(className, widget, customOptions);
}

Widget* GUIReader::widgetFromJsonFile(const char* fileName) {
    const std::string name = fileName != nullptr ? fileName : "";
    // "ui/main.json" gives "ui/". Without a slash rfind returns npos, and adding 1 wraps it to 0,
    // so the folder is empty.
    m_filePath = name.substr(0, name.rfind('/') + 1);
    lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
    const std::string text = files != nullptr ? files->getStringFromFile(name) : std::string();
    rapidjson::Document document;
    // Text that can't be parsed becomes an empty object. It then has no version, and the legacy
    // builder receives it like any other old file.
    if (!JsonValueReader::parse(document, text.c_str(), text.size())) {
        document.SetObject();
    }
    const char* version = JsonValueReader::getInstance()->getStringValue(document, "version");
    WidgetPropertiesReader* builder = nullptr;
    if (version == nullptr || getVersionInteger(version) < 250) {
        builder = new WidgetPropertiesReader0250();
    } else {
        builder = new WidgetPropertiesReader0300();
    }
    Widget* widget = builder->createWidget(document, m_filePath.c_str(), name.c_str());
    // Gives up the reference from new; the builder is needed for a single tree only.
    builder->release();
    return widget;
}

Widget* GUIReader::widgetFromBinaryFile(const char* fileName) {
    const std::string name = fileName != nullptr ? fileName : "";
    lumo2d::FileUtils* files = lumo2d::FileUtils::getInstance();
    if (files == nullptr) {
        return nullptr;
    }
    // The folder comes from the resolved path here, whereas the JSON route takes it from the name
    // as given. The builder still gets the original name.
    const std::string fullPath = files->fullPathForFilename(name);
    m_filePath = fullPath.substr(0, fullPath.rfind('/') + 1);
    ssize_t size = 0;
    unsigned char* bytes = files->getFileData(fullPath, "rb", &size);
    Widget* widget = nullptr;
    if (bytes != nullptr && size > 0) {
        // The loader lives inside this block, so it is destroyed before the bytes it was given are
        // freed below.
        UibLoader loader;
        const UibNode* root = loader.loadBuffer(bytes, static_cast<size_t>(size)) ? loader.getRootNode() : nullptr;
        // A buffer that fails to load counts as a null node, so it falls through the type check
        // and the result stays null.
        const int rootType = root != nullptr ? root->getType(&loader) : UibNode::kNull;
        if (rootType == UibNode::kObject || rootType == UibNode::kArray) {
            const char* version = "";
            const UibNode* members = root->getChildArray(&loader);
            // Looks at the root's direct children only and stops at the first "version". If there
            // is none, the empty text gives version 0 and no widget is built.
            for (int i = 0; i < root->getChildNum(); ++i) {
                if (std::strcmp(members[i].getName(&loader), "version") == 0) {
                    version = members[i].getValue(&loader);
                    break;
                }
            }
            if (getVersionInteger(version) >= 250) {
                auto* builder = new WidgetPropertiesReader0300();
                widget = builder->createWidgetFromBinary(&loader, root, name.c_str());
                builder->release();
            }
        }
    }
    // Reached by every path once the file data has been requested; free accepts a null pointer.
    std::free(bytes);
    return widget;
}

}  // namespace lumostudio
