#pragma once
// A segue as a controller's storyboard layout registers it on the source: modal (with a
// presentation and transition style), push onto the source's navigation controller, or unwind to
// the first controller up the chain that handles an action name. The segue handed to
// prepareForSegue names its identifier, source and destination.

#include "platform/ui/ModalStyles.h"

#include <memory>
#include <string>

namespace plat::ui {

class ViewController;

enum class SegueKind { Modal, Push, Unwind };

struct SegueTemplate {
    SegueKind kind = SegueKind::Modal;
    // Storyboard identifier of the destination in the source's storyboard; empty: its initial one.
    std::string destination;
    ModalPresentationStyle presentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle = ModalTransitionStyle::CoverVertical;
    bool animated = true;
    std::string unwindAction;  // for an unwind

    static SegueTemplate modal(std::string destination,
                               ModalPresentationStyle presentationStyle = ModalPresentationStyle::FullScreen,
                               ModalTransitionStyle transitionStyle = ModalTransitionStyle::CoverVertical,
                               bool animated = true) {
        return {SegueKind::Modal, std::move(destination), presentationStyle, transitionStyle, animated, {}};
    }
    static SegueTemplate push(std::string destination, bool animated = true) {
        return {SegueKind::Push, std::move(destination), {}, {}, animated, {}};
    }
    static SegueTemplate unwind(std::string action, bool animated = true) {
        return {SegueKind::Unwind, {}, {}, {}, animated, std::move(action)};
    }
};

class StoryboardSegue {
public:
    StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination)
        : m_identifier(std::move(identifier)), m_source(std::move(source)), m_destination(std::move(destination)) {}

    const std::string& identifier() const { return m_identifier; }
    const std::shared_ptr<ViewController>& sourceViewController() const { return m_source; }
    const std::shared_ptr<ViewController>& destinationViewController() const { return m_destination; }

private:
    std::string m_identifier;
    std::shared_ptr<ViewController> m_source;
    std::shared_ptr<ViewController> m_destination;
};

}  // namespace plat::ui
