// The console's command handlers, reached over a socketpair with a 960x640 view installed; queued
// work runs when the director ticks.

#include "engine/base/Console.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "platform/core/ManualClock.h"
#include "tests/support/TestHome.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// Handlers get fds[0] as their client socket and the tests hold fds[1], so replies are read from
// fds[1] and upload data is written into it. Handlers are called directly on the test's thread,
// which keeps the order of replies and ticks fixed.
class ConsoleCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        // Without this, received() would hang in read() as soon as the reply is used up, or when a
        // command sends none.
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        view = new GLView();
        view->setFrameSize(960, 640);
        director = Director::getInstance();
        director->setOpenGLView(view);
        console = director->getConsole();
    }
    void TearDown() override {
        // end() only asks for the purge; the following mainLoop() carries it out. The fixture's
        // own reference to the view, from new, is given up after that, so the view is still there
        // while the director shuts down.
        director->end();
        director->mainLoop();
        view->release();
        ::close(fds[0]);
        ::close(fds[1]);
    }

    // Runs a command's handler with our end of the pair and answers what it sent.
    std::string run(const std::string& name, const std::string& args = "") {
        // at() throws for a name that is not registered, so a mistyped command fails the test.
        console->getCommands().at(name).callback(fds[0], args);
        return received();
    }
    std::string received() {
        std::string text;
        char buffer[4096];
        ssize_t got = 0;
        // Ends at -1, when the non-blocking socket has nothing left, or at 0, when the other end
        // is closed. Replies longer than the buffer are collected over several rounds.
        while ((got = ::read(fds[1], buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
        return text;
    }
    // The clock moves first, so the loop sees a step of one sixtieth of a second.
    void tick() {
        clock.advance(1.0 / 60);
        director->mainLoop();
    }

    TestHome home;
    plat::testing::ManualClock clock;
    support::RecordingGL gl;
    int fds[2] = {-1, -1};
    GLView* view = nullptr;
    Director* director = nullptr;
    Console* console = nullptr;
};

TEST_F(ConsoleCommands, HelpListsTheFourteenCommandsInNameOrder) {
    const std::string help = run("help");
    ASSERT_GE(help.size(), 22u);
    // The reply contains a NUL after the heading. The explicit length of 22 keeps it in the
    // expected string, which would otherwise stop at 21 characters.
    EXPECT_EQ(help.substr(0, 22), std::string("\nAvailable commands:\n\0", 22));
    std::vector<std::string> names;
    // The first match is the lone tab before the first name; later ones are a newline and a tab,
    // hence the skip of 1 or 2 characters. Each name then runs up to the next tab.
    for (size_t at = help.find('\t'); at != std::string::npos; at = help.find("\n\t", at + 1)) {
        const size_t start = help[at] == '\t' ? at + 1 : at + 2;
        names.push_back(help.substr(start, help.find('\t', start) - start));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"config", "debugmsg", "director", "exit", "fileutils", "fps", "help",
                                               "projection", "resolution", "scenegraph", "texture", "touch", "upload",
                                               "version"}));
    EXPECT_NE(help.find("\tconfig\t\t\tPrint the Configuration object\n"), std::string::npos);
    EXPECT_NE(help.find("\tfileutils\t\tFlush or print the FileUtils info. Args: [flush | ] \n"), std::string::npos);
}

TEST_F(ConsoleCommands, RepliesOfFixedLength) {
    EXPECT_EQ(run("director", "help").size(), 329u);
    EXPECT_EQ(run("director", "-h").size(), 329u);
    EXPECT_EQ(run("touch", "-h").size(), 132u);
    EXPECT_EQ(run("director", "foo"), "");
    // splitArguments() turns the double space into an empty word, and the command is refused
    // instead of being read as 10 and 20.
    EXPECT_EQ(run("touch", "tap 10  20"), "touch: invalid arguments.\n");
    // "1x" starts with a number but is not one as a whole, which is enough to refuse the swipe.
    EXPECT_EQ(run("touch", "swipe 0 0 1x 0"), "touch: invalid arguments.\n");
    // An unknown action gets no reply at all, unlike a known action with bad arguments.
    EXPECT_EQ(run("touch", "press 1 2"), "");
    EXPECT_EQ(run("projection", "4d"), "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n");
    EXPECT_EQ(run("projection"), "Current projection: 3d\n");
    EXPECT_EQ(run("texture", "x"), "Unsupported argument: 'x'. Supported arguments: 'flush' or nothing");
    EXPECT_EQ(run("fps"), "FPS is: off\n");
    EXPECT_EQ(run("debugmsg"), "Debug message is: off\n");
}

TEST_F(ConsoleCommands, QueuedCommandsActOnTheNextTick) {
    EXPECT_EQ(run("fps", "on"), "");
    // The handler has returned, but the director is unchanged until its next tick does the queued
    // work.
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(run("projection", "2d"), "");
    tick();
    EXPECT_TRUE(director->isDisplayStats());
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);

    // The configuration is printed during the tick, so the reply has to be collected with
    // received() afterwards and not from run().
    run("config");
    tick();
    const std::string config = received();
    // The output ends in a prompt followed by a NUL, so the length 3 is given explicitly. An
    // output shorter than 3 characters would make substr() throw.
    EXPECT_EQ(config.substr(config.size() - 3), std::string("> \0", 3));
}

TEST_F(ConsoleCommands, ResolutionReportsAndChangesTheDesign) {
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(run("resolution"),
              "Window Size:\n\t960 x 640 (points)\n\t960 x 640 (pixels)\n\t960 x 640 (design resolution)\n"
              "Resolution Policy: " +
                  std::to_string(static_cast<int>(ResolutionPolicy::SHOW_ALL)) +
                  "\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 960 x 640\n");
    // The policy is missing, a word is not a number, or there is too little of everything. All
    // three are dropped without a reply, and the tick below shows that none of them queued a
    // change.
    for (const char* bad : {"480 320", "480 x 1", "wide"}) {
        EXPECT_EQ(run("resolution", bad), "");
    }
    tick();
    EXPECT_EQ(view->getDesignResolutionSize().width, 960);
    // The policy is given as its enum number, the same form in which the report above prints it.
    run("resolution", "480 320 " + std::to_string(static_cast<int>(ResolutionPolicy::EXACT_FIT)));
    tick();
    EXPECT_EQ(view->getDesignResolutionSize().width, 480);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
}

TEST_F(ConsoleCommands, TouchesReachAListenerAtViewPoints) {
    std::vector<std::string> events;
    // Builds a callback for one phase. The inner lambda copies the phase pointer, because the
    // parameter is gone by the time a touch arrives, and refers to the events vector, which has to
    // outlive the listener's use.
    auto record = [&events](const char* phase) {
        return [&events, phase](Touch* touch, Event*) {
            events.push_back(std::string(phase) + " " + std::to_string(int(touch->getLocationInView().x)) + "," +
                             std::to_string(int(touch->getLocationInView().y)));
        };
    };
    auto* listener = EventListenerTouchOneByOne::create();
    // Began needs a bool result, which the recorder lacks, so it is wrapped; true accepts the
    // touch, and its moves and end are then recorded too.
    listener->onTouchBegan = [&](Touch* touch, Event* event) {
        record("began")(touch, event);
        return true;
    };
    listener->onTouchMoved = record("moved");
    listener->onTouchEnded = record("ended");
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    EXPECT_EQ(run("touch", "tap 10 20"), "");
    // The tap is only queued so far; both its events come out in the next tick.
    EXPECT_TRUE(events.empty());
    tick();
    EXPECT_EQ(events, (std::vector<std::string>{"began 10,20", "ended 10,20"}));

    events.clear();
    run("touch", "swipe 0 0 10 0");
    tick();
    std::vector<std::string> expected{"began 0,0"};
    // A swipe from 0 to 10 begins at 0, moves through 1 to 9 in steps of one and ends at 10, with
    // no separate move to 10.
    for (int x = 1; x <= 9; ++x) {
        expected.push_back("moved " + std::to_string(x) + ",0");
    }
    expected.push_back("ended 10,0");
    EXPECT_EQ(events, expected);
}

TEST_F(ConsoleCommands, UploadWritesOnlyPlainNamesIntoTheWritableFolder) {
    const std::filesystem::path folder = FileUtils::getInstance()->getWritablePath();
    // The data has to be in the socket before the handler runs, since it reads from fds[0] on this
    // same thread and that end still blocks.
    ASSERT_EQ(::write(fds[1], "a/b", 3), 3);
    EXPECT_EQ(run("upload"), std::string("upload: invalid file name!\n\0", 28));
    EXPECT_FALSE(std::filesystem::exists(folder / "a"));
    char rest = 0;
    // Reading the leftover 'b' also clears the socket; otherwise it would become the first letter
    // of the next upload's file name.
    ASSERT_EQ(::read(fds[0], &rest, 1), 1);  // the handler stopped reading at the slash
    EXPECT_EQ(rest, 'b');

    // An upload is the file name, a space, the base64 text and a newline.
    const std::string upload = "x.bin AAECAwQFBgcICQ==\n";  // bytes 0 to 9
    ASSERT_EQ(::write(fds[1], upload.data(), upload.size()), static_cast<ssize_t>(upload.size()));
    EXPECT_EQ(run("upload"), "");
    std::ifstream in(folder / "x.bin", std::ios::binary);
    // Compared as raw bytes, with the file opened in binary mode, because the content includes a 0
    // and a 10-byte run of control characters.
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, (std::vector<char>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ConsoleCommands, LogLinesAreQueuedOnlyWhileForwarding) {
    console->log("before\n");
    // A line logged while forwarding is off is dropped, not kept for later: it does not show up
    // after the switch below either.
    EXPECT_TRUE(console->queuedDebugStrings().empty());
    // Works at once, without a tick, unlike the commands that change the director.
    run("debugmsg", "on");
    console->log("after\n");
    EXPECT_EQ(console->queuedDebugStrings(), std::vector<std::string>{"after\n"});
    EXPECT_EQ(run("debugmsg"), "Debug message is: on\n");
}

TEST(ConsoleText, WordsAndFloats) {
    // Two spaces in a row give an empty word, but a space at the end adds none. Empty text gives
    // no words instead of one empty word.
    EXPECT_EQ(splitArguments("a  b "), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(splitArguments(""), std::vector<std::string>{});
    // The whole text must be the number: a leading space, trailing letters and empty text are all
    // refused.
    for (const char* no : {" 1", "1x", "", "x"}) {
        EXPECT_FALSE(isFloatText(no)) << no;
    }
    for (const char* yes : {"1.5", "-2", "3e2"}) {
        EXPECT_TRUE(isFloatText(yes)) << yes;
    }
}

}  // namespace
}  // namespace lumo2d
