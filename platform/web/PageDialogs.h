#pragma once
// A page's alert(), confirm() and prompt() as the app's own alert over its web view, with the page's
// text: an alert has OK, a confirm Cancel and OK, a prompt a text field holding the page's default
// with Cancel and OK (Return and Escape answer as on every alert). The page hears the person's
// answer when it comes; meanwhile the browser holds the page, and nothing here waits. Dialogs come
// one after the other, as the page opens them. A dialog that opens within kAgainWithin of the last
// one's answer also offers to stop this page's dialogs: taken, it is answered Cancel, and the page's
// dialogs are answered Cancel unseen until its next document comes in. A dialog of a page the app
// moves or closes, or that the page itself takes down (its document left), is taken down and
// answered Cancel. A document the app moves from opens no more dialogs (one that opens as the next
// document comes in could not be answered, and would hold the page): its dialog functions are
// silenced, and those it opened meanwhile are answered Cancel unseen; a move that ends without a
// new document gives them back, as does the browser restoring the document it kept.
// The browser answers a page's ask before it is left by itself. Owns the dialogs shown and waiting
// and whether the page's dialogs are silenced or stopped.

#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace plat::ui {
class AlertView;
class View;
}  // namespace plat::ui

namespace plat::web {

class PageDialogs : public ui::AlertViewDelegate, public std::enable_shared_from_this<PageDialogs> {
public:
    static constexpr const char* kOpening = "Page.javascriptDialogOpening";
    static constexpr const char* kClosed = "Page.javascriptDialogClosed";

    // Sends a command of the page's session without waiting for its answer.
    using Sender = std::function<void(const std::string& method, const plat::Value& params)>;

    // The alerts stand over `page`'s view only: the rest of the screen works meanwhile.
    static std::shared_ptr<PageDialogs> create(Sender send, std::weak_ptr<ui::View> page);
    ~PageDialogs() override;
    PageDialogs(const PageDialogs&) = delete;
    PageDialogs& operator=(const PageDialogs&) = delete;

    // How soon after the last dialog's answer the next one offers to stop the page's dialogs.
    static constexpr double kAgainWithin = 1.0;

    // kOpening's parameters.
    void opened(const plat::Value& params);
    // kClosed: the page's dialog is gone, answered or taken down with its document.
    void closedByPage();
    // The app moves the page to another document (a load, a step in its history, a reload): its
    // dialog is taken down, and the document opens no more.
    void pageLeaving();
    // The main frame's document with this default context (its script's) came in.
    void contextCreated(long contextId) { m_context = contextId; }
    // The page's next document came in; `restored`: one the browser kept as it was left.
    void documentIn(bool restored);
    // The app's move ended without a new document: the main frame stopped loading, or moved
    // within its document.
    void moveEnded();
    // The view closes.
    void close();

    // The page waits on a dialog of its own (shown, waiting or answered unseen): it answers nothing else.
    bool holdsPage() const { return m_pageHeld; }
    // The alert standing for the page's dialog, null when none shows.
    const std::shared_ptr<ui::AlertView>& shownAlert() const { return m_shown; }

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

private:
    struct Dialog {
        std::string type;  // alert, confirm or prompt
        std::string message;
        std::string defaultPrompt;
    };

    PageDialogs(Sender send, std::weak_ptr<ui::View> page) : m_send(std::move(send)), m_page(std::move(page)) {}
    void showNext();
    void answer(bool accept, const std::optional<std::string>& promptText = std::nullopt);
    // Takes the shown alert down and answers its dialog Cancel; the waiting ones too.
    void cancelAll();
    // Runs a script in the document of m_context, if known.
    void evaluateInDocument(const char* script);

    Sender m_send;
    std::weak_ptr<ui::View> m_page;
    std::deque<Dialog> m_waiting;            // opened while another shows
    std::shared_ptr<ui::AlertView> m_shown;  // the alert of the dialog the page waits on
    std::string m_shownType;
    long m_stopButton = -1;  // the shown alert's button that stops the page's dialogs
    double m_lastAnswered = -std::numeric_limits<double>::infinity();  // on the project's clock
    long m_context = 0;             // the main frame document's default context (0: unknown)
    bool m_leaving = false;         // the app moves the page: its dialogs no longer show
    bool m_documentComing = false;  // its dialogs are silenced: they no longer show
    bool m_stopped = false;         // the person stopped the page's dialogs
    bool m_pageHeld = false;        // from kOpening to kClosed
};

}  // namespace plat::web
