/*
 * Turns the browser's dialog events into alerts shown one at a time and sends each answer back
 * through m_send. opened queues a dialog, showNext moves it into m_shown, and a click answers it
 * and shows the next. Moving the page to another document goes through pageLeaving, then either
 * documentIn or moveEnded, which lift the silence again. m_shown is emptied before an answer is
 * sent, so one dialog is not answered twice.
 */
#include "platform/web/PageDialogs.h"

#include "platform/core/Clock.h"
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
// cannot be answered, and holds the page. Its own functions are kept, to be given back.
constexpr const char* kSilenceScript =
    "if (!Object.getOwnPropertyDescriptor(window, '__lumoraDialogs')) {"
    " Object.defineProperty(window, '__lumoraDialogs', {value: {alert: window.alert, confirm: window.confirm,"
    " prompt: window.prompt}, configurable: true});"
    " window.alert = function alert() {}; window.confirm = function confirm() { return false; };"
    " window.prompt = function prompt() { return null; }; }";
// Does nothing in a document that was not silenced. Deleting the kept functions lets a later
// silencing keep them afresh.
constexpr const char* kGiveBackScript =
    "{ const kept = Object.getOwnPropertyDescriptor(window, '__lumoraDialogs');"
    " if (kept) { Object.assign(window, kept.value); delete window.__lumoraDialogs; } }";

}  // namespace

std::shared_ptr<PageDialogs> PageDialogs::create(Sender send, std::weak_ptr<ui::View> page) {
    return std::shared_ptr<PageDialogs>(new PageDialogs(std::move(send), std::move(page)));
}

PageDialogs::~PageDialogs() {
    // Only takes the alert down; no answer is sent from here.
    if (m_shown) {
        std::exchange(m_shown, nullptr)->dismissWithClickedButtonIndex(0, false);
    }
}

void PageDialogs::opened(const plat::Value& params) {
    // Set before the type is looked at, as a dialog the browser answers itself holds the page too.
    m_pageHeld = true;
    Dialog dialog{params["type"].asString(), params["message"].asString(), params["defaultPrompt"].asString()};
    if (dialog.type != "alert" && dialog.type != "confirm" && dialog.type != "prompt") {
        return;  // the browser answers the ask before a page is left
    }
    // The page stays marked as held after this answer, until closedByPage.
    if (m_leaving || m_stopped) {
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
    std::optional<std::string> cancel;
    if (dialog.type != "alert") {
        cancel = plat::localized("Cancel");
    }
    std::vector<std::string> buttons{plat::localized("OK")};
    // With the last answer at 10.0, a dialog shown at 10.6 offers the stop and one at 11.0 does
    // not. The first dialog never does, as m_lastAnswered starts at minus infinity.
    const bool again = plat::Clock::now() - m_lastAnswered < kAgainWithin;
    if (again) {
        buttons.push_back(plat::localized("Stop dialogs"));
    }
    m_shown = ui::AlertView::create("", dialog.message, weak_from_this(), cancel, buttons);
    // The stop button was added last, so it has the highest index: 2 of three buttons.
    m_stopButton = again ? m_shown->numberOfButtons() - 1 : -1;
    m_shown->setShownOver(m_page);
    m_shownType = dialog.type;
    if (dialog.type == "prompt") {
        m_shown->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        m_shown->textFieldAtIndex(0)->setText(dialog.defaultPrompt);
    }
    m_shown->show();
}

void PageDialogs::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // A click from an alert already replaced or taken down must not answer the current dialog.
    if (m_shown.get() != &alertView) {
        return;
    }
    m_lastAnswered = plat::Clock::now();
    if (buttonIndex == m_stopButton) {
        m_stopped = true;
        // With m_shown empty, cancelAll below answers only the waiting dialogs, and this one gets
        // its single answer here.
        m_shown.reset();
        answer(false);
        cancelAll();
        return;
    }
    const bool accept = buttonIndex != alertView.cancelButtonIndex();
    std::optional<std::string> text;
    if (m_shownType == "prompt" && accept) {
        // Read before m_shown lets go of the alert, which may be destroyed by that.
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
        // No answer is sent, since the browser's dialog is already gone.
        std::exchange(m_shown, nullptr)->dismissWithClickedButtonIndex(0, true);
    }
    showNext();
}

void PageDialogs::cancelAll() {
    for (; !m_waiting.empty(); m_waiting.pop_front()) {
        answer(false);
    }
    if (m_shown) {
        // Emptied before the dismissal, so that a click reported by it finds no match and sends no
        // second answer.
        std::exchange(m_shown, nullptr)->dismissWithClickedButtonIndex(0, true);
        answer(false);
    }
}

void PageDialogs::evaluateInDocument(const char* script) {
    if (m_context == 0) {
        return;
    }
    plat::Value params(Json::objectValue);
    params["expression"] = script;
    params["contextId"] = Json::Int64(m_context);
    m_send("Runtime.evaluate", params);
}

// Aimed at the document being left: should the next one be in first, it is not touched.
void PageDialogs::pageLeaving() {
    // Open dialogs are answered first, because a page held by one would not run the script. The
    // script is sent once per move, however often this is called before the move ends.
    cancelAll();
    if (!std::exchange(m_leaving, true)) {
        evaluateInDocument(kSilenceScript);
    }
}

// A new document brings its own dialog functions, while a restored one still has the silenced
// ones. The script runs in m_context, so contextCreated must have been called for the restored
// document before this.
void PageDialogs::documentIn(bool restored) {
    m_leaving = false;
    m_stopped = false;
    if (restored) {
        evaluateInDocument(kGiveBackScript);  // kept by the browser as it was left
    }
}

void PageDialogs::moveEnded() {
    // Does nothing unless a move is under way, so a call after documentIn is harmless.
    if (std::exchange(m_leaving, false)) {
        evaluateInDocument(kGiveBackScript);
    }
}

void PageDialogs::close() {
    m_pageHeld = false;
    cancelAll();
}

}  // namespace plat::web
