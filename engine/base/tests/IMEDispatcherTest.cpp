// The keyboard router with delegates that log what they are asked and told.

#include "engine/base/IMEDispatcher.h"

#include "engine/base/IMEDelegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Log = std::vector<std::string>;

// Writes each question and notice to a log shared by several delegates, so their relative order
// can be checked. One flag answers both the attach and the detach question. The log is not owned
// and must outlive the delegate.
class LoggingDelegate : public IMEDelegate {
public:
    LoggingDelegate(std::string name, Log* log, bool willing = true)
        : m_name(std::move(name)), m_log(log), m_willing(willing) {}

    // The comma operator logs the question first and then returns the answer, so a refusal is
    // logged too.
    bool canAttachWithIME() override { return note("canAttach"), m_willing; }
    void didAttachWithIME() override { note("didAttach"); }
    bool canDetachWithIME() override { return note("canDetach"), m_willing; }
    void didDetachWithIME() override { note("didDetach"); }
    void insertText(const char* text, size_t len) override { note("insert " + std::string(text, len)); }
    void deleteBackward() override { note("delete"); }
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override { note("willShow"); }

private:
    void note(const std::string& what) { m_log->push_back(m_name + " " + what); }

    std::string m_name;
    Log* m_log;
    bool m_willing;
};

class BaseDelegate : public IMEDelegate {};

// One router serves all the tests in the process, so an attachment lasts until its delegate
// detaches or is destroyed.
IMEDispatcher* router() {
    return IMEDispatcher::sharedDispatcher();
}

TEST(IMERouter, ADelegateWithTheBaseAnswersCannotAttach) {
    BaseDelegate base;
    EXPECT_FALSE(base.attachWithIME());
    EXPECT_FALSE(base.detachWithIME());
}

TEST(IMERouter, AttachingHandsOverInOrder) {
    Log log;
    LoggingDelegate a("A", &log);
    LoggingDelegate b("B", &log);
    ASSERT_TRUE(a.attachWithIME());
    log.clear();

    EXPECT_TRUE(b.attachWithIME());
    // Both sides are asked before either is told, so a refusal can still stop the change with
    // nothing to undo.
    EXPECT_THAT(log, ElementsAre("A canDetach", "B canAttach", "A didDetach", "B didAttach"));

    log.clear();
    EXPECT_TRUE(b.attachWithIME());  // again: detached, then attached
    EXPECT_THAT(log, ElementsAre("B canDetach", "B canAttach", "B didDetach", "B didAttach"));

    log.clear();
    EXPECT_FALSE(a.detachWithIME());  // not the attached one
    EXPECT_THAT(log, IsEmpty());
    router()->dispatchInsertText("hi", 2);
    // An empty text is not passed on, which is why the log below holds a single insert.
    router()->dispatchInsertText("", 0);
    router()->dispatchDeleteBackward();
    EXPECT_THAT(log, ElementsAre("B insert hi", "B delete"));
}

TEST(IMERouter, AnUnwillingAttachedDelegateKeepsTheKeyboard) {
    Log log;
    LoggingDelegate stubborn("S", &log, false);
    LoggingDelegate other("O", &log);
    {
        LoggingDelegate first("F", &log);
        ASSERT_TRUE(first.attachWithIME());
    }  // destroying the attached delegate clears the attachment silently
    log.clear();
    router()->dispatchInsertText("x", 1);
    // Nobody is attached any more, so the text is dropped and doesn't go to stubborn or other,
    // which exist but never attached.
    EXPECT_THAT(log, IsEmpty());

    EXPECT_FALSE(stubborn.attachWithIME());
    ASSERT_TRUE(other.attachWithIME());
    log.clear();
    EXPECT_FALSE(stubborn.attachWithIME());
    // O agrees to let go, but S then refuses for itself. Neither didDetach nor didAttach follows,
    // so O stays attached.
    EXPECT_THAT(log, ElementsAre("O canDetach", "S canAttach"));
    other.detachWithIME();
}

TEST(IMERouter, KeyboardNotificationsReachEveryDelegateNewestFirst) {
    Log log;
    LoggingDelegate older("old", &log);
    LoggingDelegate newer("new", &log);
    // Delegates join the router when constructed. Adding one again neither doubles its entry nor
    // moves it to the front, so old is still told after new.
    router()->addDelegate(&older);  // already in: keeps one entry
    IMEKeyboardNotificationInfo info;
    router()->dispatchKeyboardWillShow(info);
    EXPECT_THAT(log, ElementsAre("new willShow", "old willShow"));
}

}  // namespace
}  // namespace lumo2d
