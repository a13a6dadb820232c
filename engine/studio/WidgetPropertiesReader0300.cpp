/*
 * Builds widget trees from JSON and binary nodes by the same recursion: make the widget by its
 * class name, apply its options, then build and attach the children. The two forms find a node's
 * members in different ways and share readWidget and attachChild for the rest. A node that can't
 * be built gives null and takes its subtree with it, while its siblings carry on. Options come
 * before children because attachChild reads the parent's anchor point. For binary files,
 * createWidgetFromBinary loads the sprite sheets before the tree and binds the animation after it.
 */
#include "engine/studio/WidgetPropertiesReader0300.h"

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/StringUtils.h"
#include "engine/studio/GUIReader.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/ReaderHelpers.h"
#include "engine/studio/UibLoader.h"
#include "engine/studio/timeline/ActionManagerEx.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Widget.h"

#include <cstring>

namespace lumostudio {

using lumo2d::ui::Widget;

template <typename ApplyOptions>
void WidgetPropertiesReader0300::readWidget(const std::string& classname, Widget* widget, ApplyOptions applyOptions,
                                            const char* customProperty) {
    // A class with a reader of its own ends here, so its "customProperty" text is never parsed.
    if (WidgetReaderProtocol* reader = createWidgetReaderProtocol(getWidgetReaderClassName(classname))) {
        applyOptions(reader);
        return;
    }
    // This lookup goes by the widget object, not by the class name. If it finds nothing either,
    // the widget keeps the state it was created with and the custom parser is not called.
    WidgetReaderProtocol* reader = createWidgetReaderProtocol(getWidgetReaderClassName(widget));
    if (reader == nullptr) {
        return;
    }
    applyOptions(reader);
    rapidjson::Document customOptions;
    const std::string text = customProperty != nullptr ? customProperty : "";
    // The custom options are JSON text held inside a string. Text that doesn't parse is replaced
    // by a null value, so the custom parser is still called and never gets a half-built document.
    if (!JsonValueReader::parse(customOptions, text.c_str(), text.size())) {
        customOptions.SetNull();
    }
    setPropsForAllCustomWidgetFromJsonDictionary(classname, widget, customOptions);
}

Widget* WidgetPropertiesReader0300::widgetFromJsonDictionary(const rapidjson::Value& dic) {
    // The guard lives until the function returns, so it covers the recursion into the children; a
    // node nested too deep gives null, like one without a class name.
    const Depth depth(m_depth);
    const JsonValueReader* json = JsonValueReader::getInstance();
    const char* classname = json->getStringValue(dic, "classname");
    if (!depth.allowed() || classname == nullptr) {
        return nullptr;
    }
    Widget* widget = createGUI(classname);
    if (widget == nullptr) {
        return nullptr;
    }
    const rapidjson::Value& options = json->getSubDictionary(dic, "options");
    readWidget(
        classname, widget,
        [&](WidgetReaderProtocol* reader) { setPropsForAllWidgetFromJsonDictionary(reader, widget, options); },
        json->getStringValue(options, "customProperty", ""));
    const int children = json->getArrayCount(dic, "children");
    for (int i = 0; i < children; ++i) {
        if (Widget* child = widgetFromJsonDictionary(json->getDictionaryFromArray(dic, "children", i))) {
            attachChild(widget, child);
        }
    }
    return widget;
}

// Page and list views are panels as well, so they are tested before the plain Layout case, which
// would otherwise take their children as ordinary nodes. The child's options must already be
// applied, since the last case changes the position they set.
void WidgetPropertiesReader0300::attachChild(Widget* parent, Widget* child) {
    if (auto* pages = dynamic_cast<lumo2d::ui::PageView*>(parent)) {
        // Only a panel can be a page; anything else stays a plain child rather than being lost.
        if (auto* page = dynamic_cast<lumo2d::ui::Layout*>(child)) {
            pages->addPage(page);
        } else {
            parent->addChild(child);
        }
        return;
    }
    if (auto* list = dynamic_cast<lumo2d::ui::ListView*>(parent)) {
        list->pushBackCustomItem(child);
        return;
    }
    if (dynamic_cast<lumo2d::ui::Layout*>(parent) != nullptr) {
        parent->addChild(child);
        return;
    }
    // A percent position of (0.25, 0.5) under a parent anchored at (0.5, 0.5) becomes (0.75, 1.0).
    // The position in points is moved below in any case, so such a child gets both changes.
    if (child->getPositionType() == Widget::PositionType::PERCENT) {
        lumo2d::Vec2 percent = child->getPositionPercent();
        percent.add(parent->getAnchorPoint());
        child->setPositionPercent(percent);
    }
    lumo2d::Vec2 position = child->getPosition();
    position.add(parent->getAnchorPointInPoints());
    child->setPosition(position);
    parent->addChild(child);
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, Widget* widget,
                                                                        const rapidjson::Value& options) {
    reader->setPropsFromJson(widget, options);
}

void WidgetPropertiesReader0300::setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType,
                                                                              Widget* widget,
                                                                              const rapidjson::Value& customOptions) {
    GUIReader::getInstance()->parseCustomProperties(classType, widget, customOptions);
}

// Members are handled in file order, so the sheets and both design sizes must stand before
// "widgetTree": a size that comes later leaves 0 in the stored design size and in the fit of the
// root panel. Without a tree that is an object the result is null.
Widget* WidgetPropertiesReader0300::createWidgetFromBinary(const UibLoader* loader, const UibNode* root,
                                                           const char* fileName) {
    float width = 0;
    float height = 0;
    Widget* widget = nullptr;
    const UibNode* members = root->getChildArray(loader);
    for (int i = 0; i < root->getChildNum(); ++i) {
        const UibNode& member = members[i];
        const char* name = member.getName(loader);
        if (std::strcmp(name, "textures") == 0) {
            const UibNode* sheets = member.getChildArray(loader);
            for (int j = 0; j < member.getChildNum(); ++j) {
                const std::string path = ReaderHelpers::resourcePath("", sheets[j].getValue(loader));
                if (!path.empty()) {
                    lumo2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
                }
            }
        } else if (std::strcmp(name, "designWidth") == 0) {
            width = static_cast<float>(lumo2d::utils::atof(member.getValue(loader)));
        } else if (std::strcmp(name, "designHeight") == 0) {
            height = static_cast<float>(lumo2d::utils::atof(member.getValue(loader)));
        } else if (std::strcmp(name, "widgetTree") == 0) {
            storeDesignSize(fileName, width, height);
            widget = member.getType(loader) == UibNode::kObject ? widgetFromBinary(loader, &member) : nullptr;
            if (widget != nullptr) {
                fitRootPanel(widget, width, height);
            }
        }
    }
    // The animation is bound to finished widgets, so it is looked up in a second pass, wherever it
    // stands in the file; the first "animation" member is used and later ones are passed over.
    if (widget != nullptr) {
        for (int i = 0; i < root->getChildNum(); ++i) {
            if (std::strcmp(members[i].getName(loader), "animation") == 0) {
                ActionManagerEx::getInstance()->initWithBinary(fileName, widget, loader, &members[i]);
                break;
            }
        }
    }
    return widget;
}

Widget* WidgetPropertiesReader0300::widgetFromBinary(const UibLoader* loader, const UibNode* node) {
    const Depth depth(m_depth);
    if (!depth.allowed()) {
        return nullptr;
    }
    std::string classname;
    Widget* widget = nullptr;
    const UibNode* children = nullptr;
    const UibNode* options = nullptr;
    const UibNode* members = node->getChildArray(loader);
    // For children and options this pass only notes where they are, since they may come before the
    // class name. With the order children, options, classname, the widget still gets its options
    // first and its children second.
    for (int i = 0; i < node->getChildNum(); ++i) {
        const char* name = members[i].getName(loader);
        if (std::strcmp(name, "classname") == 0 && members[i].getValue(loader)[0] != '\0') {
            classname = members[i].getValue(loader);
            widget = createGUI(classname);
        } else if (std::strcmp(name, "children") == 0) {
            children = &members[i];
        } else if (std::strcmp(name, "options") == 0) {
            options = &members[i];
        }
    }
    if (widget == nullptr) {
        return nullptr;
    }
    const char* customProperty = "";
    if (options != nullptr) {
        const UibNode* optionMembers = options->getChildArray(loader);
        for (int i = 0; i < options->getChildNum(); ++i) {
            if (std::strcmp(optionMembers[i].getName(loader), "customProperty") == 0) {
                customProperty = optionMembers[i].getValue(loader);
                break;
            }
        }
    }
    readWidget(
        classname, widget,
        [&](WidgetReaderProtocol* reader) {
            // A node without options skips the reader's pass, but a class that relies on the
            // fallback reader still goes on to its custom parser.
            if (options != nullptr) {
                setPropsForAllWidgetFromBinary(reader, widget, loader, options);
            }
        },
        customProperty);
    if (children != nullptr && children->getType(loader) == UibNode::kArray) {
        const UibNode* elements = children->getChildArray(loader);
        for (int i = 0; i < children->getChildNum(); ++i) {
            if (elements[i].getType(loader) != UibNode::kObject) {
                continue;
            }
            if (Widget* child = widgetFromBinary(loader, &elements[i])) {
                attachChild(widget, child);
            }
        }
    }
    return widget;
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, Widget* widget,
                                                                const UibLoader* loader, const UibNode* options) {
    reader->setPropsFromBinary(widget, loader, options);
}

}  // namespace lumostudio
