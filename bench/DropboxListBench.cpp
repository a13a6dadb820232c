// How long the Dropbox list takes from a finished link to a complete list of an account of 2,000
// folders of 5 files each on the fake Dropbox service (one listing per folder through the real
// client on loopback), and how many table reloads that takes.

#include "app/documents/ZKDropboxDocListViewController.h"
#include "app/shell/ZKAppDelegate.h"
#include "platform/core/ManualClock.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/services/DropboxSession.h"
#include "platform/ui/Create.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"
#include "tests/support/app/DropboxSignIn.h"
#include "tests/support/peers/BrowserVisit.h"
#include "tests/support/peers/FakeDropbox.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

namespace {

using plat::services::DropboxSession;

constexpr int kBenchFolders = 2000;
constexpr int kBenchFilesPerFolder = 5;

// The list, counting the listings it receives: each one reloads the table.
class CountingDropboxList : public ZKDropboxDocListViewController {
public:
    void restClientLoadedMetadata(plat::services::DropboxRestClient& client, const Metadata& metadata) override {
        ++listings;
        if (metadata.path == "/") {
            ++listings;  // the root's listing empties the lists first: one more reload
        }
        ZKDropboxDocListViewController::restClientLoadedMetadata(client, metadata);
    }
    long listings = 0;
};

void DropboxCompleteList(benchmark::State& state) {
    TestHome home;
    support::FakeDropbox::Options options;
    options.pageSize = 1000;
    support::FakeDropbox dropbox(options);
    const std::array<const char*, kBenchFilesPerFolder> extensions = {"pdf", "docx", "jpg", "mp4", "txt"};
    for (int folder = 0; folder < kBenchFolders; ++folder) {
        for (int file = 0; file < kBenchFilesPerFolder; ++file) {
            dropbox.putFile(
                "/f" + std::to_string(folder) + "/file" + std::to_string(file) + "." + extensions[size_t(file)],
                plat::Data{'x'});
        }
    }
    plat::ui::testing::Driver driver;
    support::DropboxSignIn signIn(home, dropbox, driver, ZKAppDelegate::create());
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    plat::DeviceInfo::shared().pinScreen({1024, 768}, 1);
    if (!signIn.link()) {
        state.SkipWithError("the sign-in did not link");
        return;
    }

    auto window = plat::ui::Window::create({0, 0, 1024, 768});
    auto list = plat::ui::create<CountingDropboxList>();
    window->setRootViewController(plat::ui::NavigationController::create(list));
    window->makeKeyAndVisible();
    auto done = [&] {
        return list->accountInfo() && list->filesHash() && list->directorySet().empty() &&
               list->restClient()->requestCount() == 0;
    };
    plat::testing::waitUntil(done, 600);
    long reloads = 0;
    size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->unlinkDropbox();  // forgets the root's hash: the next link lists everything again
        plat::testing::waitUntil([] { return false; }, 0.05);
        list->listings = 0;
        DropboxSession::sharedSession()->linkFromController(nullptr);
        const auto approval = dropbox.approve(driver.openedURLs().back());
        state.ResumeTiming();
        // From the browser's return to the app to the complete list.
        support::visitAsBrowser(approval);
        plat::testing::waitUntil(done, 600);
        reloads = list->listings;
        listed = 0;
        for (long section = 0; section < ZKDropboxDocListViewController::kSectionCount; ++section) {
            listed += list->listForSection(section).size();
        }
    }
    state.counters["table_reloads"] = double(reloads);
    state.counters["listed"] = double(listed);
    window->setRootViewController(nullptr);
}

}  // namespace

BENCHMARK(DropboxCompleteList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
