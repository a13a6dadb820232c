#pragma once
// The feature screen on which the user picks which part of the TV picture this computer takes on
// a dongle or projector: the whole screen, a half or a quarter. A choice disables the seven
// buttons until the receiver answers; the button of the pair the receiver confirmed is
// highlighted, and a refusal only enables them again. Answers reach the screen on the main queue
// and only while it lives.

#include "app/shell/ZKBaseViewControllerInTabbarController.h"
#include "platform/ui/Button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZKDataTransmitter;

class ZKSplitScreenControlViewController : public ZKBaseViewControllerInTabbarController {
public:
    inline static const std::string kStoryboardName = "splitScreenViewController";

    // Registers the screen's storyboard once.
    static void registerStoryboard();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // No sketch item.
    Items rightItems() override { return {}; }

    void fullScreen() { setScreenNumber(1, 1); }
    void duoLeft() { setScreenNumber(2, 1); }
    void duoRight() { setScreenNumber(2, 2); }
    void quadTopLeft() { setScreenNumber(4, 1); }
    void quadTopRight() { setScreenNumber(4, 2); }
    void quadBottomLeft() { setScreenNumber(4, 3); }
    void quadBottomright() { setScreenNumber(4, 4); }

    void setScreenNumber(uint16_t screenNumber, uint16_t position);
    // Null for a pair outside the layouts.
    std::shared_ptr<plat::ui::Button> correspondingButtonOfScreen(uint64_t screenNumber, uint64_t position) const;
    void createSpotlightOnButton(const std::shared_ptr<plat::ui::Button>& button);
    void enableAllButtons();
    void disableAllButtons();

    const std::shared_ptr<ZKDataTransmitter>& dataTransmitter() const { return m_dataTransmitter; }
    const std::vector<std::shared_ptr<plat::ui::Button>>& allButtons() const { return m_allButtons; }
    const std::shared_ptr<plat::ui::Button>& fullScreenButton() const { return m_fullScreenButton; }
    const std::shared_ptr<plat::ui::Button>& duoLeftButton() const { return m_duoLeftButton; }
    const std::shared_ptr<plat::ui::Button>& duoRightButton() const { return m_duoRightButton; }
    const std::shared_ptr<plat::ui::Button>& quadTopLeftButton() const { return m_quadTopLeftButton; }
    const std::shared_ptr<plat::ui::Button>& quadTopRightButton() const { return m_quadTopRightButton; }
    const std::shared_ptr<plat::ui::Button>& quadBottomLeftButton() const { return m_quadBottomLeftButton; }
    const std::shared_ptr<plat::ui::Button>& quadBottomRightButton() const { return m_quadBottomRightButton; }

private:
    std::shared_ptr<ZKDataTransmitter> m_dataTransmitter;
    std::vector<std::shared_ptr<plat::ui::Button>> m_allButtons;
    std::shared_ptr<plat::ui::Button> m_fullScreenButton, m_duoLeftButton, m_duoRightButton, m_quadTopLeftButton,
        m_quadTopRightButton, m_quadBottomLeftButton, m_quadBottomRightButton;
};
