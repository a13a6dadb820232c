#pragma once
// A widget-tree builder: turns the parsed content of one UI file into a tree of widgets, loading the
// file's sprite sheets first, recording its design size, building nodes depth first with children in
// file order, and handing its action timeline on. Widgets and readers are made by class name through
// the object factory. Nodes deeper than UibLoader::kMaxDepth are left out. Made for one file.

#include "engine/base/Ref.h"
#include "engine/studio/WidgetReaderProtocol.h"

#include <rapidjson/document.h>

#include <string>

namespace lumostudio {

class UibLoader;
class UibNode;

class WidgetPropertiesReader : public lumo2d::Ref {
public:
    // Loads "textures", records the design size, builds "widgetTree", gives a zero-size root panel
    // the design size and hands "animation" to the action manager.
    virtual lumo2d::ui::Widget* createWidget(const rapidjson::Value& dic, const char* fullPath, const char* fileName);
    virtual lumo2d::ui::Widget* widgetFromJsonDictionary(const rapidjson::Value& dic) = 0;
    virtual void setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader, lumo2d::ui::Widget* widget,
                                                        const rapidjson::Value& options) = 0;
    virtual void setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType, lumo2d::ui::Widget* widget,
                                                              const rapidjson::Value& customOptions) = 0;
    virtual lumo2d::ui::Widget* createWidgetFromBinary(const UibLoader* loader, const UibNode* root,
                                                       const char* fileName) = 0;
    virtual lumo2d::ui::Widget* widgetFromBinary(const UibLoader* loader, const UibNode* node) = 0;
    virtual void setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, lumo2d::ui::Widget* widget,
                                                const UibLoader* loader, const UibNode* options) = 0;

    // The class that stands for a legacy name ("Panel" is "Layout"); other names as they are.
    static std::string getGUIClassName(const std::string& name);
    // A new autoreleased widget of the class, or null when the name makes no widget.
    static lumo2d::ui::Widget* createGUI(const std::string& classname);
    // The reader registered under the name, or null when the name makes no reader.
    static WidgetReaderProtocol* createWidgetReaderProtocol(const std::string& classname);
    static std::string getWidgetReaderClassName(const std::string& classname);
    // The reader of the widget's nearest class that has one, else "WidgetReader"; "" for null.
    static std::string getWidgetReaderClassName(lumo2d::ui::Widget* widget);
    static void setAnchorPointForWidget(lumo2d::ui::Widget* widget, const rapidjson::Value& options);

protected:
    // Gives a zero-size root panel the design size.
    static void fitRootPanel(lumo2d::ui::Widget* root, float width, float height);
    // Records the design size, or the window size when either side is not positive.
    static void storeDesignSize(const char* fileName, float width, float height);

    // Counts the nesting of the node being built; false when the node lies too deep to build.
    class Depth {
    public:
        explicit Depth(int& depth);
        ~Depth();
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        bool allowed() const;

    private:
        int& m_depth;
    };

    std::string m_fileDirectory;
    int m_depth = 0;
};

}  // namespace lumostudio
