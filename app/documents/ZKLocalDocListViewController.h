#pragma once
// The "Streaming Doc" screen: the documents the user put into the Documents folder, by kind, in
// the order the folder walk finds them (hidden files, package contents and links left out). The
// lists are filled once, when the view loads; a tap on a row opens the document viewer on it.

#include "app/documents/ZKDocListViewController.h"

#include <string>

class ZKLocalDocListViewController : public ZKDocListViewController {
public:
    inline static const std::string kStoryboardIdentifier = "localDocListViewController";
    inline static const std::string kTabImageName = "TabStreamingDoc";

    // Registers the storyboard "localDocListViewController" once.
    static void registerStoryboard();

    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() override;
    void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& path) override;
    bool conformsToViewControllerBaseCapability() const override { return true; }

private:
    void fillFromDocumentsFolder();
};
