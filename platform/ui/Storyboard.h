#pragma once
// Storyboards by name. The code that owns a screen registers its layout: an initial identifier
// and a factory per identifier. A factory creates the controller (create(), then init()), fills
// its outlets and wires its actions and segues; the storyboard then sets itself on the controller
// and calls awakeFromNib(), on the controllers a container holds first. An unknown storyboard or
// identifier is a programming error naming it.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace plat::ui {

class ViewController;

class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;

    struct Layout {
        std::string initialViewController;
        std::map<std::string, Factory> factories;
    };

    static void registerStoryboard(const std::string& name, Layout layout);
    static bool isRegistered(const std::string& name);
    static void resetForTesting();
    static std::shared_ptr<Storyboard> storyboardWithName(const std::string& name);

    const std::string& name() const { return m_name; }
    std::shared_ptr<ViewController> instantiateInitialViewController();
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);

    Storyboard(std::string name, Layout layout) : m_name(std::move(name)), m_layout(std::move(layout)) {}

private:
    std::string m_name;
    Layout m_layout;
};

}  // namespace plat::ui
