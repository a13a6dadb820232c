#pragma once
// One grid row: up to four thumbnails, 75 points square, 4 points from the top and at a pitch of
// 79 points from x 4. The thumbnail views are made anew on every layout pass.

#include "platform/media/PhotoAsset.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

class RXAssetsCell : public plat::ui::TableViewCell {
public:
    static constexpr double kThumbnailSide = 75;
    static constexpr double kMargin = 4;
    static constexpr double kPitch = 79;

    static std::shared_ptr<RXAssetsCell> create(std::vector<plat::media::PhotoAsset> assets,
                                                const std::string& reuseIdentifier);
    RXAssetsCell(std::vector<plat::media::PhotoAsset> assets, const std::string& reuseIdentifier);

    const std::vector<plat::media::PhotoAsset>& assets() const { return m_assets; }
    void setAssets(std::vector<plat::media::PhotoAsset> assets);
    void layoutSubviews() override;

private:
    std::vector<plat::media::PhotoAsset> m_assets;
};
