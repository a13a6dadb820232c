#include "platform/web/PageDialogs.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

#include <optional>
#include <utility>
#include <vector>

namespace plat::web {

namespace {

constexpr const char* kAnswer = "Page.handleJavaScriptDialog";

// The document being left opens no more dialogs: one that opens as its next document comes in
// cannot be answered, and holds the page.
constexpr const char* kSilenceScript =
    "window.alert = function alert() {}; window.confirm = function confirm() { return false; };"
    " window.prompt = function prompt() { return null; };";

}  // namespace

std::shared_ptr<PageDialogs> PageDialogs::create(Sender send) {
    return std::shared_ptr<PageDialogs>(new PageDialogs(std::move(send)));
}

PageDialogs::~PageDialogs() {
    if (m_shown) {
        std::exchange(m_shown, nullptr)->dismissWithClickedButtonIndex(0, false);
    }
}

void PageDialogs::opened(const plat::Value& params) {
    m_pageHeld = true;
    Dialog dialog{params["type"].asString(), params["message"].asString(), params["defaultPrompt"].asString()};
    if (dialog.type != "alert" && dialog.type != "confirm" && dialog.type != "prompt") {
        return;  // the browser answers the ask before a page is left
    }
    if (m_leaving) {
        answer(false);
        return;
    }
    m_waiting.push_back(std::move(dialog));
    if (!m_shown) {
        showNext();
    }
}

void PageDialogs::showNext() {
    if (m_waiting.empty()) {
        return;
    }
    Dialog dialog = std::move(m_waiting.front());
    m_waiting.pop_front();
    const bool alert = dialog.type == "alert";
    std::optional<std::string> cancel;
    if (!alert) {
        cancel = plat::localized("Cancel");
    }
    m_shown = ui::AlertView::create("", dialog.message, weak_from_this(), cancel, {plat::localized("OK")});
    m_shownType = dialog.type;
    if (dialog.type == "prompt") {
        m_shown->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        m_shown->textFieldAtIndex(0)->setText(dialog.defaultPrompt);
    }
    m_shown->show();
}

void PageDialogs::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    if (m_shown.get() != &alertView) {
        return;
    }
    const bool accept = buttonIndex != alertView.cancelButtonIndex();
    std::optional<std::string> text;
    if (m_shownType == "prompt" && accept) {
        text = alertView.textFieldAtIndex(0)->text();
    }
    m_shown.reset();
    answer(accept, text);
    showNext();
}

void PageDialogs::answer(bool accept, const std::optional<std::string>& promptText) {
    plat::Value params(Json::objectValue);
    params["accept"] = accept;
    if (promptText) {
        params["promptText"] = *promptText;
    }
    m_send(kAnswer, params);
}

// A dialog the person has not answered yet is the page's: it went with its document.
void PageDialogs::closedByPage() {
    m_pageHeld = false;
    if (m_shown) {
        std::exchange(m_shown, nullptr)->dismissWithClickedButtonIndex(0, true);
    }
    showNext();
}

void PageDialogs::cancelAll() {
    for (; !m_waiting.empty(); m_waiting.pop_front()) {
        answer(false);
    }
    if (m_shown) {
        std::exchange(m_shown, nullptr)->dismissWithClickedButtonIndex(0, true);
        answer(false);
    }
}

void PageDialogs::pageLeaving() {
    m_leaving = true;
    cancelAll();
    plat::Value silence(Json::objectValue);
    silence["expression"] = kSilenceScript;
    m_send("Runtime.evaluate", silence);
}

void PageDialogs::documentIn() {
    m_leaving = false;
}

void PageDialogs::close() {
    m_pageHeld = false;
    cancelAll();
}

}  // namespace plat::web
