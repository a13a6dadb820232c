#pragma once
// One tile of the main screen's grids: its picture, its title (a localisation key), a flag that
// the first-run guide uses (the main screen always leaves it off), whether it can be selected, and
// what a tap runs.

#include "platform/graphics/Image.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

class ZKLumoraGridEntryCellData {
public:
    using Block = std::function<void()>;

    ZKLumoraGridEntryCellData() = default;
    ZKLumoraGridEntryCellData(std::optional<plat::Image> icon, std::string name, bool flag = false)
        : ZKLumoraGridEntryCellData(std::move(icon), std::move(name), flag, true, nullptr) {}
    ZKLumoraGridEntryCellData(std::optional<plat::Image> icon, std::string name, bool enable, Block block)
        : ZKLumoraGridEntryCellData(std::move(icon), std::move(name), false, enable, std::move(block)) {}
    ZKLumoraGridEntryCellData(std::optional<plat::Image> icon, std::string name, bool flag, bool enable, Block block)
        : m_icon(std::move(icon)),
          m_name(std::move(name)),
          m_isFlagged(flag),
          m_isEnable(enable),
          m_block(std::move(block)) {}

    const std::optional<plat::Image>& icon() const { return m_icon; }
    void setIcon(std::optional<plat::Image> icon) { m_icon = std::move(icon); }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    bool isFlagged() const { return m_isFlagged; }
    void setIsFlagged(bool flagged) { m_isFlagged = flagged; }
    bool isEnable() const { return m_isEnable; }
    void setIsEnable(bool enable) { m_isEnable = enable; }
    const Block& block() const { return m_block; }
    void setBlock(Block block) { m_block = std::move(block); }

    // Runs the block when there is one.
    void execute() const {
        if (m_block) {
            m_block();
        }
    }

private:
    std::optional<plat::Image> m_icon;
    std::string m_name;
    bool m_isFlagged = false;
    bool m_isEnable = true;
    Block m_block;
};
