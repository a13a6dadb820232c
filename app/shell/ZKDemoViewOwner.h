#pragma once
// A screen that shows the demo overlay: the nib "DemoView", loaded with the screen as its owner,
// fills these outlets and wires its "More" button to demoMore(). The overlay is loaded once, put
// on top of the screen's view once, and stays there. Both base screens (plain and table) show it
// and answer its "More" button through the code here.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class ZKDemoViewOwner {
public:
    inline static const std::string kNibName = "DemoView";
    static constexpr double kBottomMargin = 50.0;

    virtual ~ZKDemoViewOwner() = default;
    virtual void demoMore() = 0;

    // Registers the nib "DemoView" unless it is registered already.
    static void registerDemoViewNib();

    std::shared_ptr<plat::ui::View> demoView() const { return m_demoView.lock(); }
    void setDemoView(std::weak_ptr<plat::ui::View> view) { m_demoView = std::move(view); }
    std::shared_ptr<plat::ui::Label> demoLabel1() const { return m_demoLabel1.lock(); }
    void setDemoLabel1(std::weak_ptr<plat::ui::Label> label) { m_demoLabel1 = std::move(label); }
    std::shared_ptr<plat::ui::Label> demoLabel2() const { return m_demoLabel2.lock(); }
    void setDemoLabel2(std::weak_ptr<plat::ui::Label> label) { m_demoLabel2 = std::move(label); }
    std::shared_ptr<plat::ui::Button> demoMoreButton() const { return m_demoMoreButton.lock(); }
    void setDemoMoreButton(std::weak_ptr<plat::ui::Button> button) { m_demoMoreButton = std::move(button); }

protected:
    // Loads the overlay when there is none and puts it at the bottom centre of `screenView`,
    // unless it is shown there already. Main thread.
    void showDemoOverlay(const std::shared_ptr<plat::ui::View>& screenView);
    // What demoCallback does, from any thread: the overlay goes on the view of `screen` (this
    // owner) from the main queue, unless the screen is gone by then.
    void showDemoOverlayOnMainQueue(std::weak_ptr<plat::ui::ViewController> screen);
    // What demoMore does: pushes the plain web screen on the demo-mode support page (this device's
    // vendor identifier and the app's short version) onto the screen's navigation controller.
    static void pushDemoModeSupportPage(plat::ui::ViewController& screen);

private:
    // Held while the owner lives, so that the overlay's button never reaches a gone owner.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::weak_ptr<plat::ui::View> m_demoView;
    std::weak_ptr<plat::ui::Label> m_demoLabel1;
    std::weak_ptr<plat::ui::Label> m_demoLabel2;
    std::weak_ptr<plat::ui::Button> m_demoMoreButton;
};
