// What the browser tells the maker's cloud (the videos played from pages and the ones the user
// reports as not playing) and the Cast panel shown when a Chromecast cannot play a page's stream.

#include "app/cloud/ZKFunctionURLs.h"
#include "app/cloud/ZKSchemaPushController.h"
#include "app/cloud/ZKSchemaWebVideoInfoController.h"
#include "app/cloud/ZKSchemaWebVideoReportInfoController.h"
#include "app/media/ZKMediaPlayerViewController.h"
#include "app/media/ZKStreamViewControllerBase.h"
#include "app/receivers/DateText.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// Collects facts from the player or the page into records and hands them to the shared push
// controller's web video controllers, which start the upload; where such a controller is absent,
// nothing is sent. A user's complaint takes two steps: sendVideoReport shows an alert, and the
// alert's answer builds the record. A failed play dismisses the presented screen first and then
// lays the warning panel over the browser's view. The panel's button removes it and pushes another
// browser with the comparison page.
constexpr double kReportsWarningWidth = 320;
constexpr double kReportsWarningHeight = 160;

// Empty without a web view or a request. The address is read anew at each call, so a report
// carries the page's address at the moment of the tap on Report, not when the alert was opened.
std::string reportsPageAddress(const std::shared_ptr<plat::web::WebView>& webview) {
    const auto request = webview ? webview->request() : std::nullopt;
    return request ? request->absoluteString() : std::string();
}

}  // namespace

// Any kind not listed counts as "web", among them the 6 that pushChromecastComparisonPage sets.
std::string ZKStreamViewControllerBase::webVideoCategory(int kind) {
    switch (kind) {
        case 2:
            return "cloud_video";
        case 3:
            return "tv";
        case 7:
            return "radio";
        default:
            return "web";
    }
}

// The duration is the video's length where known, cut to whole seconds, and otherwise the elapsed
// time: no length and 42 elapsed gives "42".
void ZKStreamViewControllerBase::reportPlayedVideo(const ZKMediaPlayerViewController& player) {
    std::optional<int64_t> duration;
    if (player.videoDuration()) {
        duration = int64_t(*player.videoDuration());
    } else if (player.videoElapseTime()) {
        duration = *player.videoElapseTime();
    }
    const auto& media = player.mediaURL();
    const auto& page = player.webVideoURL();
    // With neither time known, a result of 0 has nothing to tell and is skipped, while any other
    // result is still reported, with duration "0". Local files and plays without a web page are
    // not reported at all.
    if ((!duration && player.videoPlayResult() == 0) || !media || media->isFileURL() || !page) {
        return;
    }
    const auto controller = ZKSchemaPushController::sharedInstance()->webVideoInfoController();
    if (!controller) {
        return;
    }
    plat::Value record(Json::objectValue);
    record["web_page_url"] = page->absoluteString();
    record["video_url"] = media->absoluteString();
    record["result"] = std::to_string(player.videoPlayResult());
    record["duration"] = std::to_string(duration.value_or(0));
    record["title"] = player.fileNameLabel() ? player.fileNameLabel()->text() : std::string();
    record["timestamp"] = DateText::getLocalDateTimeString();
    record["video_thumbnail"] = player.thumbnail().value_or("");
    record["category"] = webVideoCategory(m_webViewType);
    record["sid"] = player.radioStationID().value_or("");
    controller->setSchemaInfoObject(player.httpUserAgentString().value_or(""), "user_agent");
    // The record and the user agent must be in the controller before the update starts, since
    // startSchemaInfoUpdate is given neither.
    controller->setStreamViewVideoInfoDictionary(std::move(record));
    controller->startSchemaInfoUpdate();
}

void ZKStreamViewControllerBase::mediaPlayerWebVideoPlayDidFail(ZKMediaPlayerViewController&) {
    if (!presentedViewController()) {
        return;
    }
    std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
    // The dismissal waits for a later turn of the main queue. By then the screen may be gone or
    // the sheet already closed, hence the weak pointer and the second check.
    plat::DispatchQueue::main().async([self] {
        auto screen = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock());
        if (!screen || !screen->presentedViewController()) {
            return;
        }
        // The panel is added to this screen's own view, which the presented screen covers, so it
        // is shown only from the completion of the dismissal.
        screen->dismissViewControllerAnimated(true, [self] {
            if (auto shown = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(self.lock())) {
                shown->showChromecastWarning();
            }
        });
    });
}

void ZKStreamViewControllerBase::showChromecastWarning() {
    if (!m_chromecastWarningView) {
        return;
    }
    const auto root = view();
    // Otherwise the constraints derived from the panel's autoresizing mask would compete with the
    // ones added below.
    m_chromecastWarningView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Needed at each showing, because chromecastMoreButton takes the panel out. It also has to
    // come before the constraints, which tie the panel to root and need both in one view tree.
    root->addSubview(m_chromecastWarningView);
    // Constraints on a panel that left its superview stay inert, so they are added once.
    if (!m_chromecastWarningConstrained) {
        m_chromecastWarningConstrained = true;
        const std::map<std::string, std::shared_ptr<plat::ui::View>> views = {{"view", m_chromecastWarningView},
                                                                              {"superview", root}};
        using Constraint = plat::ui::LayoutConstraint;
        root->addConstraint(
            Constraint::constraintWithItem(m_chromecastWarningView, plat::ui::LayoutAttribute::CenterX));
        root->addConstraint(
            Constraint::constraintWithItem(m_chromecastWarningView, plat::ui::LayoutAttribute::CenterY));
        // The cast to int keeps the format free of decimals: std::to_string on the double would
        // write 320.000000 instead of 320.
        root->addConstraints(Constraint::constraintsWithVisualFormat(
            "H:[view(" + std::to_string(int(kReportsWarningWidth)) + ")]", views));
        root->addConstraints(Constraint::constraintsWithVisualFormat(
            "V:[view(" + std::to_string(int(kReportsWarningHeight)) + ")]", views));
    }
    root->setNeedsLayout();
}

void ZKStreamViewControllerBase::chromecastMoreButton(const std::shared_ptr<plat::ui::Button>&) {
    // Removed before the push, so the user does not find the panel still up on coming back.
    if (m_chromecastWarningView) {
        m_chromecastWarningView->removeFromSuperview();
    }
    pushChromecastComparisonPage(*this);
}

void ZKStreamViewControllerBase::pushChromecastComparisonPage(plat::ui::ViewController& from) {
    const auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
    const auto device = transmitter ? transmitter->connectedDevice() : nullptr;
    const auto appInfo = ZKSchemaPushController::sharedInstance()->appInfo().value_or(plat::Value());
    const auto address = ZKFunctionURLs::chromecastMoreSupportURLWithDevice(device, appInfo);
    // A screen made outside a storyboard takes the browser's own.
    auto board = from.storyboard();
    if (!board) {
        // Registration comes first, so that the lookup by name on the next line can find the
        // storyboard.
        registerStoryboard();
        board = plat::ui::Storyboard::storyboardWithName(kIdentifier);
    }
    auto page = std::dynamic_pointer_cast<ZKStreamViewControllerBase>(
        board->instantiateViewControllerWithIdentifier(kIdentifier));
    const auto navigation = from.navigationController();
    // Page is null when the storyboard's controller is of another class. Without a navigation
    // controller there is nowhere to push, and the new page is simply dropped.
    if (!page || !navigation) {
        return;
    }
    // All of this is set before the push, so the page has its type and address by the time it is
    // shown.
    page->setWebViewType(6);
    page->setEnableHTTPStreaming(true);
    page->setDelegate({});
    page->setDocURL(address);
    navigation->pushViewController(page, true);
}

// This object is the alert's delegate, so the answer arrives in alertViewClickedButtonAtIndex.
void ZKStreamViewControllerBase::sendVideoReport() {
    auto alert = plat::ui::AlertView::create(plat::localized("Report this video cannot be played?"),
                                             reportsPageAddress(m_webview),
                                             std::dynamic_pointer_cast<plat::ui::AlertViewDelegate>(shared_from_this()),
                                             plat::localized("Cancel"), {plat::localized("Report")});
    alert->show();
}

void ZKStreamViewControllerBase::alertViewClickedButtonAtIndex(plat::ui::AlertView&, long buttonIndex) {
    // Index 0 is Cancel; any other index sends the report.
    if (buttonIndex == 0) {
        return;
    }
    const auto controller = ZKSchemaPushController::sharedInstance()->webVideoReportController();
    if (!controller) {
        return;
    }
    plat::Value report(Json::objectValue);
    report["timestamp"] = DateText::getLocalDateTimeString();
    report["web_page_url"] = reportsPageAddress(m_webview);
    // The title is asked of the page itself by running a script in it, and is empty when there is
    // no web view.
    report["web_page_video_title"] =
        m_webview ? m_webview->stringByEvaluatingJavaScriptFromString("document.title") : std::string();
    controller->setReportDictionary(std::move(report));
    controller->startSchemaInfoUpdate();
}
