#pragma once
// The base of every game screen: a layout window fitted to the handset's screen, whose music
// ("mus_") and sound ("snd_") check boxes follow the game's settings. A screen's DoCommand plays
// the tapped widget's click first (PlayCommandSound), lets DoAudioCommand take the two check
// boxes, then acts on the widget's UID; it closes itself with a result and the application's flow
// takes over from the close action.

#include "game3d/ui/CWinLumoUI.h"

#include <cstdint>

class CUIBase : public Hollo3D::CWinLumoUI {
public:
    static constexpr uint32_t kUIDMusic = Hollo3D::MakeUID("mus_");
    static constexpr uint32_t kUIDSound = Hollo3D::MakeUID("snd_");

    explicit CUIBase(const char* layoutFile);

    // At the origin, its design size its own size, fitted to the screen's aspect ratio.
    void OnSize() override;
    // The music box shows only while this handset hosts; both boxes ticked while their volume is
    // above 0.
    void Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) override;

    // The two check boxes: volume 1 or 0 by the check mark, the music restarted from its start or
    // stopped. False, nothing changed, for any other widget.
    bool DoAudioCommand(Hollo3D::CWidget* widget);
    // At the origin with its own design size, not fitted: how the table is drawn for the TV.
    void ResetLayout();
    // A screen that clips draws nothing outside its own rectangle (the letterbox of a fitted
    // screen stays clear of its texts and pictures, turned ones too).
    void SetScissor() override;

protected:
    static constexpr uint32_t kUIDYes = Hollo3D::MakeUID("b_iY");
    static constexpr uint32_t kUIDNo = Hollo3D::MakeUID("b_iN");
    static constexpr uint32_t kUIDExit = Hollo3D::MakeUID("exit");

    // Plays the widget's click. False, no sound, when the command comes from the window itself.
    bool PlayCommandSound(Hollo3D::CWidget* widget);
    // Message boxes: a 1280 x 720 view fitted to the screen, the box centred on it.
    void FitBox();
    // Message boxes: the click, then "b_iY" or "b_iN" closes the box, animated, with its UID.
    void DoBoxCommand(Hollo3D::CWidget* widget);
    // A player screen's "exit": the screen closes, animated, and once it has closed a joined
    // player leaves the game (LeaveOnExit, from OnClose); the hosting handset is back at its table.
    void CloseToLeave();
    void LeaveOnExit();

    bool m_bClipToFrame = false;  // SetScissor keeps the drawing inside the window's rectangle
};
