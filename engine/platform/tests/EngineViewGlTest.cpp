// The engine drawing headless: an EGL surfaceless context, our framebuffer as the default one, the
// display-link timer on the manual clock, and the picture read back from the framebuffer.

#include "engine/2d/Scene.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/IMEDelegate.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/LMDirectorCaller.h"
#include "engine/platform/LMEAGLView.h"
#include "platform/core/ManualClock.h"
#include "tests/support/engine/EngineView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// Runs the engine's view, director and display link together and checks what comes out at each
// end: pixels in the framebuffer, text and keyboard notices at input delegates, and touches at the
// GL view. Small subclasses count or record the calls that reach them, so the tests can assert on
// number, order and content. Frames advance only when the manual clock does. The director is a
// shared object that shuts down in two steps, end() followed by one more pass of the loop, and
// tests that set it up must complete both.
class CountingApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        return launchSucceeds;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    int launches = 0;
    bool launchSucceeds = true;
};

class CountingScene : public Scene {
public:
    // The scene is handed out autoreleased, so a caller that wants to read the counter later has
    // to retain it.
    static CountingScene* create() {
        auto* scene = new CountingScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    // Counts before drawing as usual, so the number equals the frames in which the scene was
    // visited.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        ++visits;
        Scene::visit(renderer, parentTransform, parentFlags);
    }
    int visits = 0;
};

// The first line of `command`'s output that starts with `prefix`, without the prefix.
std::string lineOf(const std::string& command, const std::string& prefix) {
    FILE* pipe = popen(command.c_str(), "r");
    // An empty string stands for a command that could not be started as well as for one without a
    // matching line, so callers treat both as "not known".
    if (pipe == nullptr) {
        return "";
    }
    std::array<char, 1024> line{};
    std::string found;
    // Reading goes on after a match, so the command can finish writing before the pipe is closed.
    // A line longer than 1023 characters arrives in pieces, and each piece is matched as if it
    // were a line.
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        std::string text = line.data();
        if (found.empty() && text.rfind(prefix, 0) == 0) {
            found = text.substr(prefix.size());
            while (!found.empty() && (found.back() == '\n' || found.back() == '\r')) {
                found.pop_back();
            }
        }
    }
    pclose(pipe);
    return found;
}

TEST(EngineViewGl, RunsTheSceneFromTheDisplayLinkIntoTheFramebuffer) {
    CountingApplication application;
    support::EngineView view(1280, 720, {.depthFormat = support::EngineView::kDepth24Stencil8});
    LMEAGLView* eaglView = view.eaglView();
    EXPECT_EQ(eaglView->surfaceSize().width, 1280);
    EXPECT_EQ(eaglView->surfaceSize().height, 720);
    EXPECT_EQ(eaglView->depthFormat(), support::EngineView::kDepth24Stencil8);

    // Paint the framebuffer red so that the director's clear shows.
    plat::gl::api().glClearColor(1, 0, 0, 1);
    plat::gl::api().glClear(GL_COLOR_BUFFER_BIT);
    // Confirms the red is really there; otherwise black pixels later on would not prove that the
    // director cleared anything.
    EXPECT_THAT(view.pixel(640, 360), ::testing::ElementsAre(255, 0, 0, 255));
    Director* director = view.director();
    director->setGLDefaultValues();  // the director's clear colour again

    auto* scene = CountingScene::create();
    // The test's own reference, so that visits can still be read whatever the director does with
    // the scene; it is given back at the end.
    scene->retain();
    director->runWithScene(scene);
    ASSERT_EQ(application.run(), 0);
    EXPECT_EQ(application.launches, 1);
    EXPECT_TRUE(LMDirectorCaller::sharedDirectorCaller()->isRunning());
    EXPECT_EQ(LMDirectorCaller::sharedDirectorCaller()->interval(), 1);

    constexpr int kTicks = 5;
    for (int i = 0; i < kTicks; ++i) {
        view.clock().advance(1.0 / 60);
    }
    // The first tick after the launch draws no frame, so five ticks give four frames and four
    // visits.
    EXPECT_EQ(director->getTotalFrames(), static_cast<unsigned int>(kTicks - 1));
    EXPECT_EQ(scene->visits, kTicks - 1);
    // The first and last pixel and the centre show that the clear covers the whole 1280 by 720
    // surface and leaves it opaque.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{640, 360}, std::pair{1279, 719}}) {
        EXPECT_THAT(view.pixel(x, y), ::testing::ElementsAre(0, 0, 0, 255)) << x << "," << y;
    }

    // What the driver said about itself agrees with eglinfo's surfaceless platform (eglinfo prints
    // no GL strings: its vendor and driver name tell Mesa's software rasteriser).
    auto* configuration = Configuration::getInstance();
    const std::string version = configuration->getValue("gl.version").asString();
    const std::string rendererName = configuration->getValue("gl.renderer").asString();
    ::testing::Test::RecordProperty("gl.version", version);
    ::testing::Test::RecordProperty("gl.renderer", rendererName);
    EXPECT_EQ(version.rfind("OpenGL ES ", 0), 0u) << version;
    // Error output is discarded. Where eglinfo is not installed both lookups return an empty
    // string, and the two driver checks are skipped rather than failed.
    const std::string eglinfo = "eglinfo -B -p surfaceless 2>/dev/null";
    if (lineOf(eglinfo, "EGL vendor string: ") == "Mesa Project") {
        EXPECT_NE(version.find(" Mesa "), std::string::npos) << version;
    }
    if (lineOf(eglinfo, "EGL driver name: ") == "swrast") {
        EXPECT_EQ(rendererName.rfind("llvmpipe", 0), 0u) << rendererName;
    }

    // After end, the next tick purges: the link stops and the view is let go.
    director->end();
    view.clock().advance(1.0 / 60);
    // The shared director itself is gone after that tick, so the pointer held above must not be
    // used from here on.
    EXPECT_EQ(Director::getExistingInstance(), nullptr);
    view.clock().advance(1.0 / 60);  // nothing fires any more
    scene->release();
}

// Agrees to every attach and detach request and stores each insertion as its own entry. The text
// is built from pointer and length, so its end is not searched for.
class TextDelegate : public IMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, size_t len) override { received.emplace_back(text, len); }
    std::vector<std::string> received;
};

TEST(EngineViewGl, TypedAndComposedTextReachTheAttachedDelegate) {
    auto* eaglView = LMEAGLView::viewWithFrame(Rect(0, 0, 64, 64));
    ASSERT_NE(eaglView, nullptr);
    EXPECT_EQ(eaglView->getWidth(), 64);
    EXPECT_FALSE(eaglView->canBecomeFirstResponder());  // only when the engine asks
    TextDelegate delegate;
    ASSERT_TRUE(delegate.attachWithIME());

    eaglView->insertText("\xC3\xA9");  // é
    // Composed text is held back until it is unmarked, and then arrives as one insertion. If
    // marking already sent it on, the delegate would hold more than two entries.
    eaglView->setMarkedText("ka");
    eaglView->unmarkText();
    EXPECT_THAT(delegate.received, ::testing::ElementsAre("\xC3\xA9", "ka"));
    // The two UTF-8 bytes of the letter must come in one call, not one byte at a time.
    EXPECT_EQ(delegate.received[0].size(), 2u);
    EXPECT_FALSE(eaglView->markedText().has_value());

    // Keeps the view alive beyond the end of its wrapper, so that late input can still be typed
    // into it.
    eaglView->retain();
    GLView* glView = GLView::createWithEAGLView(eaglView);
    glView->retain();
    glView->end();  // no more input from the view
    eaglView->insertText("late");
    EXPECT_EQ(delegate.received.size(), 2u);
    glView->release();
    eaglView->release();
    // The delegate lives on the stack, so it stops receiving text before it goes out of scope.
    delegate.detachWithIME();
}

// Keeps one entry per call, each a list of id, x and y, so a test can tell a single batch from
// several calls. Ids are stored as float, which is exact for the small numbers used here.
class TouchRecordingView : public GLView {
public:
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override {
        calls.push_back(std::vector<std::array<float, 3>>());
        for (int i = 0; i < num; ++i) {
            calls.back().push_back({static_cast<float>(ids[i]), xs[i], ys[i]});
        }
    }
    std::vector<std::vector<std::array<float, 3>>> calls;
};

// Records the keyboard notices in the order heard, and the final rectangle only from the "did
// show" one.
class KeyboardDelegate : public IMEDelegate {
public:
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override { heard.push_back("willShow"); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override {
        heard.push_back("didShow");
        lastEnd = info.end;
    }
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override { heard.push_back("willHide"); }
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override { heard.push_back("didHide"); }
    std::vector<std::string> heard;
    Rect lastEnd;
};

// Puts a recording GL view into the director, where touches made on the platform view end up. The
// fixture holds a reference to each view and releases them only after the director has shut down.
class EngineViewInputGl : public ::testing::Test {
protected:
    void SetUp() override {
        eaglView = LMEAGLView::viewWithFrame(Rect(0, 0, 320, 568), kEAGLColorFormatRGBA8);
        ASSERT_NE(eaglView, nullptr);
        eaglView->retain();
        recorder = new TouchRecordingView();
        recorder->setFrameSize(320, 568);
        // Design size and frame size are equal, so coordinates pass through with a factor of 1.
        recorder->setDesignResolutionSize(320, 568, ResolutionPolicy::EXACT_FIT);
        Director::getInstance()->setOpenGLView(recorder);
    }
    void TearDown() override {
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
        recorder->release();
        eaglView->release();
    }
    plat::testing::ManualClock clock;
    LMEAGLView* eaglView = nullptr;
    TouchRecordingView* recorder = nullptr;
};

TEST_F(EngineViewInputGl, TouchesReachTheGLViewInOneCallAtMostTen) {
    std::vector<PlatformTouch> touches;
    // Eleven touches are one more than a call may carry; touch i has id 100 + i and lies at (i,
    // 2i).
    for (int i = 0; i < 11; ++i) {
        touches.push_back({100 + i, static_cast<float>(i), static_cast<float>(2 * i)});
    }
    eaglView->touchesBegan({touches.begin(), touches.begin() + 3});
    eaglView->touchesBegan(touches);
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[0].size(), 3u);
    EXPECT_THAT(recorder->calls[0][2], ::testing::ElementsAre(102, 2, 4));  // points are pixels at scale 1
    // The eleventh touch is dropped, not sent in a second call: there were only two calls for the
    // two batches.
    EXPECT_EQ(recorder->calls[1].size(), 10u);
}

TEST_F(EngineViewInputGl, KeyboardNotificationsReachEveryDelegateInDesignPoints) {
    GLView* wrapper = GLView::createWithEAGLView(eaglView);  // in a window: observes the keyboard
    wrapper->retain();
    // This delegate never attaches for text input, yet it hears the keyboard notices.
    KeyboardDelegate delegate;

    plat::NotificationCenter::defaultCenter().post(kUIKeyboardDidShowNotification, nullptr,
                                                   {{kUIKeyboardFrameBeginUserInfoKey, Rect(0, 568, 320, 216)},
                                                    {kUIKeyboardFrameEndUserInfoKey, Rect(0, 352, 320, 216)},
                                                    {kUIKeyboardAnimationDurationUserInfoKey, 0.25}});
    // The notification measures y from the top and the engine from the bottom. The keyboard spans
    // 352 to 568, the bottom edge, and so starts at 0 in design points.
    EXPECT_EQ(delegate.lastEnd.origin.y, 0);  // 568 - 352 - 216
    EXPECT_EQ(delegate.lastEnd.size.height, 216);
    EXPECT_TRUE(eaglView->isKeyboardShown());

    // Forgets the notice from the posted notification, so the list below holds only what the two
    // state changes cause.
    delegate.heard.clear();
    wrapper->setIMEKeyboardState(true);
    wrapper->setIMEKeyboardState(false);
    EXPECT_THAT(delegate.heard, ::testing::ElementsAre("willShow", "didShow", "willHide", "didHide"));
    EXPECT_FALSE(eaglView->isKeyboardShown());

    // A negative distance leaves the view where it is, while 100 moves it up to y = -100.
    eaglView->doAnimationWhenKeyboardMoveWithDuration(0.3f, -5);
    EXPECT_EQ(eaglView->frame().origin.y, 0);
    eaglView->doAnimationWhenKeyboardMoveWithDuration(0.3f, 100);
    EXPECT_EQ(eaglView->frame().origin.y, -100);

    // Once the wrapper has ended, neither its own state changes nor posted notifications may reach
    // the delegate.
    wrapper->end();
    delegate.heard.clear();
    wrapper->setIMEKeyboardState(true);
    plat::NotificationCenter::defaultCenter().post(kUIKeyboardWillShowNotification);
    EXPECT_TRUE(delegate.heard.empty());
    wrapper->release();
}

}  // namespace
}  // namespace lumo2d
