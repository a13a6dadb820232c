// Text fields typed into through the EAGL view of a Mesa engine view: what each step keeps, counts
// and shows, when the keyboard shows and hides, and what a delegate's refusal leaves as it was.

#include "engine/2d/Scene.h"
#include "engine/2d/TextFieldDelegate.h"
#include "engine/2d/TextFieldTTF.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// Runs a text field inside a real engine view and sends it keystrokes through the platform view,
// so that attaching, the dispatcher and the keyboard all take part. A rig ties together the view,
// a field that counts its display changes and a delegate whose answers are switched by flags. One
// table-driven test compares text, count, display, colour and keyboard after short scripts; the
// others follow one field through refusals, repeated settings and drawing. A field has to be
// attached before typed text reaches it.
constexpr const char* kFieldPlaceHolder = "name";
// The colour expected while the place-holder shows and no other has been set; typed text is
// expected in white.
const Color4B kFieldGrey(127, 127, 127, 255);
const Color4B kFieldWhite(255, 255, 255, 255);

// Answers as told and remembers the texts it was asked about.
class ScriptedFieldDelegate : public TextFieldDelegate {
public:
    // True means refusal here and in the detach, insert and delete calls, so the default flags let
    // everything through.
    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return refuseDetach; }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override {
        // Recorded before answering, so refused texts are listed too. The string is built from the
        // given length and needs no terminator.
        inserted.emplace_back(text, length);
        // A lone line feed has its own flag, so a test can take the line feed while ordinary text
        // is still accepted.
        return std::string(text, length) == "\n" ? takeLineFeed : refuseInsert;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t length) override {
        deleted.emplace_back(text, length);
        return refuseDelete;
    }
    bool onVisit(TextFieldTTF*, Renderer*, const Mat4&, uint32_t) override { return drawsItself; }

    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseInsert = false;
    bool refuseDelete = false;
    bool takeLineFeed = false;
    bool drawsItself = false;
    std::vector<std::string> inserted;
    std::vector<std::string> deleted;
};

// Counts the calls of setString, the field's one way to a new display.
class CountingField : public TextFieldTTF {
public:
    void setString(const std::string& text) override {
        // The override also catches calls the field makes on itself, as when secure mode is
        // switched, which lets a test prove that a repeated setting rebuilds nothing.
        ++setStrings;
        TextFieldTTF::setString(text);
    }
    int setStrings = 0;
};

// A field with a scripted delegate, alone in the dispatcher, in an engine view whose
// EAGL view types into it.
struct FieldRig {
    FieldRig() {
        // The rig owns the reference that comes with new and gives it back in its destructor. The
        // body runs after the members are built, so the view already exists when the field is
        // initialised.
        field = new CountingField();
        field->initWithPlaceHolder(kFieldPlaceHolder, "DejaVu Sans", 20);
        field->setDelegate(&delegate);
    }
    ~FieldRig() { field->release(); }
    // A copy would release the same field a second time.
    FieldRig(const FieldRig&) = delete;
    FieldRig& operator=(const FieldRig&) = delete;

    // Goes through the view rather than the field, so text typed while nothing is attached gets
    // lost, as the refusal test checks.
    void type(const std::string& text) { view.eaglView()->insertText(text); }
    void deleteBackward() { view.eaglView()->deleteBackward(); }
    bool keyboardShown() const { return view.eaglView()->isFirstResponder(); }
    // The qualified call reads what the label displays, bullets or place-holder included, whereas
    // the field's own getString gives the typed text.
    std::string shown() const { return field->Label::getString(); }

    ScriptedFieldDelegate delegate;  // outlives the view, which lets the field go
    support::EngineView view{120, 40};
    CountingField* field = nullptr;
};

TEST(TextFieldGl, EachStepKeepsCountsAndShowsItsText) {
    struct Case {
        const char* what;
        std::function<void(FieldRig&)> steps;
        std::string text;
        int count;
        std::string display;
        Color4B color;
        bool keyboard;
    };
    const std::string euro = "\xE2\x82\xAC";
    const std::string bullet = "\xE2\x80\xA2";
    const Case cases[] = {
        {"a line feed keeps what comes before it and hides the keyboard", [](FieldRig& t) { t.type("a\nb"); }, "a", 1,
         "a", kFieldWhite, false},
        {"a delegate taking the line feed keeps the keyboard",
         [](FieldRig& t) {
             t.delegate.takeLineFeed = true;
             // The "b" after the line feed is dropped even though the keyboard stays.
             t.type("a\nb");
         },
         "a", 1, "a", kFieldWhite, true},
        {"secure mode shows a bullet per byte",
         [](FieldRig& t) {
             t.field->setSecureTextEntry(true);
             // One character of two bytes: the count is 1, but two bullets appear.
             t.type("\xC3\xA9");
         },
         "\xC3\xA9", 1, bullet + bullet, kFieldWhite, true},
        {"deleting backward takes a whole three-byte character",
         [&](FieldRig& t) {
             // Four bytes in all, of which the deletion must remove the last three together.
             t.type("a" + euro);
             t.deleteBackward();
         },
         "a", 1, "a", kFieldWhite, true},
        {"deleting the last character shows the place-holder",
         [](FieldRig& t) {
             t.type("a");
             t.deleteBackward();
         },
         "", 0, kFieldPlaceHolder, kFieldGrey, true},
        {"a new place-holder colour waits for the next switch",
         [](FieldRig& t) { t.field->setColorSpaceHolder(Color3B(255, 0, 0)); }, "", 0, kFieldPlaceHolder, kFieldGrey,
         true},
        {"and shows at that switch",
         [](FieldRig& t) {
             t.field->setColorSpaceHolder(Color4B(255, 0, 0, 200));
             // Typing switches to the text colour and deleting switches back to the place-holder;
             // only then does the new colour show, alpha 200 included.
             t.type("a");
             t.deleteBackward();
         },
         "", 0, kFieldPlaceHolder, Color4B(255, 0, 0, 200), true},
        {"a refused insertion",
         [&](FieldRig& t) {
             // Accepted before the refusal is switched on, so the case also shows that earlier
             // text survives it.
             t.type(euro);
             t.delegate.refuseInsert = true;
             t.type("b");
         },
         euro, 1, euro, kFieldWhite, true},
        {"a refused deletion",
         [&](FieldRig& t) {
             t.type("a" + euro);
             t.delegate.refuseDelete = true;
             t.deleteBackward();
         },
         "a" + euro, 2, "a" + euro, kFieldWhite, true},
        {"a refused detach",
         [](FieldRig& t) {
             t.type("a");
             t.delegate.refuseDetach = true;
             // The line feed is not taken by the delegate and would normally detach the field; the
             // refusal keeps the keyboard up, and a direct detach fails as well.
             t.type("\n");
             EXPECT_FALSE(t.field->detachWithIME());
         },
         "a", 1, "a", kFieldWhite, true},
        // Longer than the string's inner buffer, so that a read before its start meets a red zone.
        {"stray continuation bytes go in one deletion",
         [](FieldRig& t) {
             // With no lead byte to stop at, the backward search has to end at the start of the
             // text, taking all 20 bytes.
             t.type(std::string(20, '\x80'));
             t.deleteBackward();
         },
         "", 0, kFieldPlaceHolder, kFieldGrey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case, so flags, colours and text from one script cannot leak into
        // the next.
        FieldRig t;
        ASSERT_TRUE(t.field->attachWithIME());
        ASSERT_TRUE(t.keyboardShown());
        c.steps(t);
        EXPECT_EQ(t.field->getString(), c.text);
        EXPECT_EQ(t.field->getContentText(), c.text);
        EXPECT_EQ(t.field->getCharCount(), c.count);
        EXPECT_EQ(t.shown(), c.display);
        EXPECT_EQ(t.field->getTextColor(), c.color);
        EXPECT_EQ(t.keyboardShown(), c.keyboard);
    }
}

TEST(TextFieldGl, RefusalsAndRepeatsLeaveTheFieldAsItWas) {
    FieldRig t;
    t.delegate.refuseAttach = true;
    EXPECT_FALSE(t.field->attachWithIME());
    EXPECT_FALSE(t.keyboardShown());
    t.type("a");
    EXPECT_EQ(t.field->getString(), "");
    // The unattached field never even asked its delegate, so "ab" is the first text recorded
    // below.
    EXPECT_TRUE(t.delegate.inserted.empty());

    t.delegate.refuseAttach = false;
    ASSERT_TRUE(t.field->attachWithIME());
    t.type("ab");
    EXPECT_EQ(t.delegate.inserted, std::vector<std::string>{"ab"});
    t.deleteBackward();
    // The delegate is told just the character about to go, not the whole text.
    EXPECT_EQ(t.delegate.deleted, std::vector<std::string>{"b"});

    const int before = t.field->setStrings;
    // Secure mode is already off, so the display is not set again; turning it on sets it once, and
    // repeating that adds nothing.
    t.field->setSecureTextEntry(false);
    EXPECT_EQ(t.field->setStrings, before);
    t.field->setSecureTextEntry(true);
    EXPECT_EQ(t.field->setStrings, before + 1);
    EXPECT_EQ(t.shown(), "\xE2\x80\xA2");
    t.field->setSecureTextEntry(true);
    EXPECT_EQ(t.field->setStrings, before + 1);

    ASSERT_TRUE(t.field->detachWithIME());
    EXPECT_FALSE(t.keyboardShown());
    t.type("c");
    // The plain text is still "a" although the display shows a bullet, and "c" is lost after the
    // detach.
    EXPECT_EQ(t.field->getString(), "a");
}

// The field's text goes to the renderer unless the delegate draws the field itself.
TEST(TextFieldGl, ADelegateThatDrawsTheFieldTakesItsPlace) {
    FieldRig t;
    t.field->setString("HI");
    Scene* scene = Scene::create();
    // The scene takes its own reference, so the rig's release does not free the field while the
    // scene still holds it.
    scene->addChild(t.field);
    t.view.run(scene);
    Renderer* renderer = t.view.director()->getRenderer();

    t.view.tick();
    // The field is all the scene contains, so its text is the single batch. The count is for the
    // latest frame, which is why it can fall to 0 after the next tick.
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    t.delegate.drawsItself = true;
    t.view.tick();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

}  // namespace
}  // namespace lumo2d
