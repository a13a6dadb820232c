#pragma once
// Turns a UI editor file, JSON or binary (".uib"), into a tree of widgets. The file's version picks
// the builder (older than 250: the legacy one, JSON only); the file's folder is kept so that the
// readers resolve image names against it, and its design size is recorded by file name. A root
// panel of zero size takes the design size. The result is autoreleased, or null when no root widget
// results (a missing, unreadable or damaged file included). One instance for the process; main
// thread only, one load at a time.

#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Value.h"

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <unordered_map>

namespace lumo2d::ui {
class Widget;
}

namespace lumostudio {

class GUIReader : public lumo2d::Ref {
public:
    // Applies the parsed "customProperty" of a widget whose class has no reader of its own.
    using SEL_ParseEvent = void (lumo2d::Ref::*)(const std::string& className, lumo2d::ui::Widget* widget,
                                                 const rapidjson::Value& customOptions);

    // Made on first use; never destroyed.
    static GUIReader* getInstance();

    lumo2d::ui::Widget* widgetFromJsonFile(const char* fileName);
    lumo2d::ui::Widget* widgetFromBinaryFile(const char* fileName);

    // "a.b.c.d" as a * 1000 + b * 100 + c * 10 + d; 0 for a text shorter than 7 characters.
    int getVersionInteger(const char* str) const;
    void storeFileDesignSize(const char* fileName, const lumo2d::Size& size);
    // The design size recorded for the file, or 0 x 0 when none was.
    lumo2d::Size getFileDesignSize(const char* fileName) const;
    // The folder of the file loaded last, with its trailing "/"; empty for a bare file name.
    const std::string& getFilePath() const { return m_filePath; }

    // Widgets of the class hand their custom properties to the selector, called on the target (not
    // retained). A later registration of the class replaces the earlier one.
    void registerCustomParser(const std::string& className, lumo2d::Ref* target, SEL_ParseEvent selector);
    // Runs the class's parser, if one is registered.
    void parseCustomProperties(const std::string& className, lumo2d::ui::Widget* widget,
                               const rapidjson::Value& customOptions) const;

private:
    GUIReader();

    std::string m_filePath;
    std::unordered_map<std::string, lumo2d::Value> m_fileDesignSizes;
    std::map<std::string, lumo2d::Ref*> m_mapObject;  // parser targets by class name, not retained
    std::map<std::string, SEL_ParseEvent> m_mapParseSelector;
};

}  // namespace lumostudio
