#pragma once
// A progress display over a view: a subview that covers the view's bounds and shows a label in a
// mode. The HUDs of a view are its ProgressHUD subviews, the last added on top; hiding a HUD
// removes it from its view at once. In custom-view mode it shows the custom view in its middle, in
// the determinate modes the progress (0 to 1); text mode shows only the labels.

#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

enum class ProgressHUDMode {
    Indeterminate = 0,
    Determinate = 1,
    DeterminateHorizontalBar = 2,
    AnnularDeterminate = 3,
    CustomView = 4,
    Text = 5,
};

class ProgressHUD : public View {
public:
    // A hidden HUD the size of the view, not yet added to it.
    static std::shared_ptr<ProgressHUD> create(const std::shared_ptr<View>& view);
    explicit ProgressHUD(const Rect& frame);

    // Adds a new HUD on top of the view and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view, bool animated);
    // Hides the top HUD of the view; false when it has none.
    static bool hideHUDForView(const std::shared_ptr<View>& view, bool animated);
    // Hides every HUD of the view; answers how many.
    static long hideAllHUDsForView(const std::shared_ptr<View>& view, bool animated);
    // The top HUD of the view, or null.
    static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<View>& view);
    // The HUDs of the view, bottom first.
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const std::shared_ptr<View>& view);

    void show(bool animated);
    void hide(bool animated);

    const std::string& labelText() const { return m_labelText; }
    void setLabelText(const std::string& text);
    const std::string& detailsLabelText() const { return m_detailsLabelText; }
    void setDetailsLabelText(const std::string& text) { m_detailsLabelText = text; }
    ProgressHUDMode mode() const { return m_mode; }
    void setMode(ProgressHUDMode mode);
    const std::shared_ptr<View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View> view);
    // Clamped to 0…1.
    float progress() const { return m_progress; }
    void setProgress(float progress);

private:
    std::string m_labelText;
    void placeCustomView();

    std::string m_detailsLabelText;
    ProgressHUDMode m_mode = ProgressHUDMode::Indeterminate;
    std::shared_ptr<View> m_customView;
    float m_progress = 0;
};

}  // namespace plat::ui
