/*
 * Backs a table that lists documents in sections by kind. The section number is the key to
 * everything: it picks a list from m_lists and, by the same index, a title and an icon from
 * sectionLooks(). The table asks for row counts, headers and cells, and each answer is worked out
 * from those two arrays on the spot. Changing a list therefore shows only once the table asks
 * again.
 */
#include "app/documents/ZKDocListViewController.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

const std::array<ZKDocListViewController::SectionLook, 8>& ZKDocListViewController::sectionLooks() {
    // The order must match m_lists: entry 3 is PowerPoint because pptArray() is list 3.
    static const std::array<SectionLook, 8> looks = {{{"PDF", "PDFIcon"},
                                                      {"Microsoft Word", "MSWD"},
                                                      {"Microsoft Excel", "XCEL"},
                                                      {"Microsoft PowerPoint", "MSPPT"},
                                                      {"Apple Pages", "PagesIcon"},
                                                      {"Apple Numbers", "NumbersIcon"},
                                                      {"Apple Keynotes", "KeynoteIcon"},
                                                      {"Image", "Placeholder"}}};
    return looks;
}

void ZKDocListViewController::viewDidLoad() {
    ZKBaseTableViewControllerInTabbarController::viewDidLoad();
    // The table is the whole screen between the bars: it paints its own white.
    auto table = tableView();
    table->setBackgroundColor(plat::Color::whiteColor());
    // Loading empties every list, so a subclass must fill them after calling this method; anything
    // put in earlier is lost.
    for (auto& list : m_lists) {
        list = {};
    }
}

ZKDocListViewController::DocumentList* ZKDocListViewController::listForSection(long section) {
    // Section 7, the images, passes here although the table shows only sections 0 to 6; 8 and
    // negative numbers give null.
    if (section < 0 || section >= static_cast<long>(m_lists.size())) {
        return nullptr;
    }
    return &m_lists[static_cast<size_t>(section)];
}

long ZKDocListViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, long section) {
    const auto* list = listForSection(section);
    return list ? static_cast<long>(list->size()) : 0;
}

std::string ZKDocListViewController::tableViewTitleForHeaderInSection(plat::ui::TableView&, long section) {
    if (section < 0 || section >= static_cast<long>(sectionLooks().size())) {
        return kUnsupportedTitle;
    }
    return plat::localized(sectionLooks()[static_cast<size_t>(section)].title);
}

std::shared_ptr<plat::ui::TableViewCell> ZKDocListViewController::dequeueDocumentCell(plat::ui::TableView& tableView) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // This setup is done once per cell, as a reused one keeps it.
    if (!cell) {
        cell = plat::ui::TableViewCell::create(plat::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
        cell->setAccessoryType(plat::ui::TableViewCellAccessoryType::None);
        cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::Blue);
        // Icons and thumbnails shrink to the row's height.
        cell->imageView()->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
    }
    return cell;
}

std::shared_ptr<plat::ui::TableViewCell> ZKDocListViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
    auto cell = dequeueDocumentCell(tableView);
    // A reused cell may still carry text from another row.
    cell->detailTextLabel()->setText("");
    const auto* list = listForSection(path.section);
    if (!list || path.row < 0 || path.row >= static_cast<long>(list->size())) {
        return cell;
    }
    // Needs no range check of its own: a non-null list means section 0 to 7, and both arrays have
    // eight entries.
    const auto& look = sectionLooks()[static_cast<size_t>(path.section)];
    cell->textLabel()->setText((*list)[static_cast<size_t>(path.row)].lastPathComponent());
    cell->imageView()->setImage(plat::ui::imageNamed(look.icon));
    return cell;
}
