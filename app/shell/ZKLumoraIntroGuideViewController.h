#pragma once
// The paged first-run guide: four full-screen pages on how to join the receiver's Wi-Fi, a page
// control that only shows where the user is, and on the last page a start button that records the
// guide as seen and closes it. The main screen opens it while that is not recorded.

#include "app/shell/ZKBaseViewController.h"
#include "app/shell/ZKLumoraGridEntryCellData.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/PageControl.h"

#include <memory>
#include <string>
#include <vector>

class ZKLumoraIntroGuideViewController : public ZKBaseViewController,
                                         public plat::ui::CollectionViewDataSource,
                                         public plat::ui::CollectionViewDelegate {
public:
    inline static const std::string kStoryboardName = "ZKLumoraIntroGuideViewController";
    inline static const std::string kCellIdentifier = "Cell";
    static constexpr long kTextTag = 100;
    static constexpr long kImageTag = 110;
    static constexpr long kStartButtonTag = 120;

    // Registers the guide's storyboard once.
    static void registerStoryboards();

    void init() override;
    void commonInit();
    void setupRowObjectWithText(const std::string& text, const std::string& imageName, bool buttonHidden);

    // The collection view and the page control over the whole screen.
    void loadView() override;
    void viewDidLoad() override;

    long collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, long section) override;
    std::shared_ptr<plat::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        plat::ui::CollectionView& collectionView, const plat::ui::IndexPath& path) override;
    std::optional<plat::ui::Size> collectionViewLayoutSizeForItemAtIndexPath(plat::ui::CollectionView&,
                                                                             plat::ui::CollectionViewFlowLayout&,
                                                                             const plat::ui::IndexPath&) override;
    void scrollViewDidScroll(plat::ui::ScrollView& scrollView) override;
    bool respondsToScrollViewDidScroll() const override { return true; }

    void startButtonClicked();

    const std::shared_ptr<plat::ui::CollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<plat::ui::PageControl>& pager() const { return m_pager; }
    const std::vector<ZKLumoraGridEntryCellData>& rowObjects() const { return m_rowObjects; }
    // The bundle picture name of each page, in order.
    const std::vector<std::string>& imageNames() const { return m_imageNames; }

private:
    std::shared_ptr<plat::ui::CollectionView> m_collectionView;
    std::shared_ptr<plat::ui::PageControl> m_pager;
    std::vector<ZKLumoraGridEntryCellData> m_rowObjects;
    std::vector<std::string> m_imageNames;
};
