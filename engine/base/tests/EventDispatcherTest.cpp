// The dispatcher against a running director and a real scene: delivery order, changes made from
// inside callbacks, touch claiming and swallowing, and refused registrations.

#include "engine/base/EventDispatcher.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"
#include "engine/base/tests/DirectorFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The one listener ID the custom-event tests use: ping() registers under it, dispatchPing() sends
// it and getListenerCount() is asked for it, so all three must keep the same string.
const std::string kPing = "ping";

// Listeners append their names to heard and the tests compare that sequence, so both the order of
// delivery and a missing or doubled call show up. The log is not cleared between dispatches; a
// test that looks at one dispatch alone clears it first.
class EventDispatch : public DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        scene = Scene::create();
        // The scene must be running before listeners are bound to its nodes, because a listener on
        // a node that isn't running hears nothing.
        director->runWithScene(scene);
        tick();
        tick();  // the scene is running
        dispatcher = director->getEventDispatcher();
    }

    Node* addNode(Node* parent, int localZ = 0) {
        Node* node = Node::create();
        parent->addChild(node, localZ);
        return node;
    }

    // The name is captured by value, so a temporary string may be passed. The result still has to
    // be registered by the caller, and the pool holds a reference to it until it is drained.
    EventListenerCustom* ping(const std::string& name) {
        return EventListenerCustom::create(kPing, [this, name](EventCustom*) { heard.push_back(name); });
    }

    void dispatchPing() {
        EventCustom event(kPing);
        dispatcher->dispatchEvent(&event);
    }

    Scene* scene = nullptr;
    EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> heard;
};

TEST_F(EventDispatch, NegativePrioritiesThenTheSceneGraphThenPositives) {
    // Registered in an order that differs from the expected one, so delivery by order of
    // registration would fail the test.
    dispatcher->addEventListenerWithFixedPriority(ping("3"), 3);
    dispatcher->addEventListenerWithSceneGraphPriority(ping("scene"), addNode(scene));
    dispatcher->addEventListenerWithFixedPriority(ping("-1"), -1);
    dispatcher->addEventListenerWithFixedPriority(ping("-5"), -5);

    dispatchPing();
    EXPECT_THAT(heard, ElementsAre("-5", "-1", "scene", "3"));
}

TEST_F(EventDispatch, TheNodeDrawnOnTopHearsFirst) {
    Node* first = addNode(scene);
    Node* second = addNode(scene);
    // The parent has the same local z as its earlier siblings, so it is drawn after them. Its
    // child at -1 is drawn before the parent itself and the child at 0 after it. The drawing order
    // is first, second, behind, parent, front, and delivery is exactly the reverse.
    Node* parent = addNode(scene);
    Node* behind = addNode(parent, -1);
    Node* front = addNode(parent, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(ping("first"), first);
    dispatcher->addEventListenerWithSceneGraphPriority(ping("second"), second);
    dispatcher->addEventListenerWithSceneGraphPriority(ping("parent"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(ping("behind"), behind);
    dispatcher->addEventListenerWithSceneGraphPriority(ping("front"), front);

    dispatchPing();
    EXPECT_THAT(heard, ElementsAre("front", "parent", "behind", "second", "first"));

    // A higher global z order beats drawing order; the change re-sorts at the next dispatch.
    first->setGlobalZOrder(5);
    // Without this the second expectation would also see the five names of the first dispatch.
    heard.clear();
    dispatchPing();
    EXPECT_THAT(heard, ElementsAre("first", "front", "parent", "behind", "second"));
}

TEST_F(EventDispatch, OnlyRunningNodesAndAnEnabledDispatcherDeliver) {
    Node* offStage = Node::create();
    // The node has no parent yet, so the test holds its own reference until the end. By the time
    // of the matching release the scene owns the node as well.
    offStage->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(ping("node"), offStage);
    dispatchPing();
    EXPECT_THAT(heard, IsEmpty());

    // Adding the node to the running scene is enough to wake its listener; it isn't registered a
    // second time.
    scene->addChild(offStage);
    dispatchPing();
    EXPECT_THAT(heard, ElementsAre("node"));

    dispatcher->setEnabled(false);
    dispatchPing();
    // Still the single entry from the dispatch before: the disabled dispatcher added nothing.
    EXPECT_THAT(heard, ElementsAre("node"));
    dispatcher->setEnabled(true);
    offStage->release();
}

TEST_F(EventDispatch, RemovalInsideACallbackTakesEffectAtOnceAndErasesAtTheEnd) {
    // The remover has priority 1 and the victim 2, so the removal happens while the walk has yet
    // to reach the victim.
    EventListenerCustom* victim = ping("victim");
    auto* remover = EventListenerCustom::create(kPing, [&](EventCustom*) {
        heard.push_back("remover");
        dispatcher->removeEventListener(victim);
        EXPECT_EQ(dispatcher->getListenerCount(kPing), 2u);  // still held, unregistered
    });
    dispatcher->addEventListenerWithFixedPriority(remover, 1);
    dispatcher->addEventListenerWithFixedPriority(victim, 2);
    // Keeps the victim readable after the dispatcher has let go of it, so that its reference count
    // can be checked below.
    victim->retain();

    dispatchPing();
    EXPECT_THAT(heard, ElementsAre("remover"));
    // The count drops from 2 to 1 once the dispatch is over: during the walk the removed entry
    // stays in the list, so the walk's positions remain valid.
    EXPECT_EQ(dispatcher->getListenerCount(kPing), 1u);
    EXPECT_EQ(victim->getReferenceCount(), 2u);  // the pool's and ours: the dispatcher gave its own back
    victim->release();
}

TEST_F(EventDispatch, AListenerAddedInsideACallbackIsHeardFromTheNextDispatch) {
    // The adder runs in both dispatches; without this flag the second run would register another
    // late listener.
    bool added = false;
    auto* adder = EventListenerCustom::create(kPing, [&](EventCustom*) {
        heard.push_back("adder");
        if (!added) {
            added = true;
            // Priority 2 comes after the adder's 1, so the running walk would reach the new
            // listener if it were inserted at once. Its absence from the first dispatch shows that
            // the addition is held back.
            dispatcher->addEventListenerWithFixedPriority(ping("late"), 2);
        }
    });
    dispatcher->addEventListenerWithFixedPriority(adder, 1);

    dispatchPing();
    EXPECT_THAT(heard, ElementsAre("adder"));
    dispatchPing();
    EXPECT_THAT(heard, ElementsAre("adder", "adder", "late"));
}

TEST_F(EventDispatch, AListenerThatRemovesItselfAndRedispatchesItsOwnEventEndsCleanly) {
    // Declared before the listener is created and captured by reference, since the callback needs
    // the pointer that create() has yet to return.
    EventListenerCustom* self = nullptr;
    int calls = 0;
    self = EventListenerCustom::create(kPing, [&](EventCustom*) {
        ++calls;
        // This must come before the nested dispatch: while still registered, the listener would
        // call itself again without end.
        dispatcher->removeEventListener(self);
        dispatchPing();  // nested: nobody is registered any more
    });
    dispatcher->addEventListenerWithFixedPriority(self, 1);
    dispatcher->addEventListenerWithFixedPriority(ping("after"), 2);

    dispatchPing();
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(heard, ElementsAre("after", "after"));  // once nested, once in the outer walk
    // The nested dispatch ends while the outer one is still walking the list; once both are done,
    // the removed entry is gone and the listener named after remains.
    EXPECT_EQ(dispatcher->getListenerCount(kPing), 1u);
}

TEST_F(EventDispatch, CallerErrorsAreRefusedWithALogLine) {
    EventListenerCustom* listener = ping("once");
    Node* node = addNode(scene);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    // Taken after the first, valid registration, so it includes the dispatcher's reference. The
    // same number at the end shows that the refused calls kept no extra one.
    const unsigned int references = listener->getReferenceCount();

    // The call is stored as a function so that it runs inside the capture below and not while the
    // table is built.
    struct Case {
        std::function<void()> add;
        std::string line;
    };
    const std::vector<Case> cases = {
        {[&] { dispatcher->addEventListenerWithFixedPriority(listener, 2); },
         "lumo2d: EventDispatcher: the listener is already registered\n"},
        {[&] { dispatcher->addEventListenerWithSceneGraphPriority(listener, node); },
         "lumo2d: EventDispatcher: the listener is already registered\n"},
        {[&] { dispatcher->addEventListenerWithSceneGraphPriority(ping("x"), nullptr); },
         "lumo2d: EventDispatcher: a scene-graph listener needs a listener and a node\n"},
        {[&] { dispatcher->addEventListenerWithSceneGraphPriority(nullptr, node); },
         "lumo2d: EventDispatcher: a scene-graph listener needs a listener and a node\n"},
        {[&] { dispatcher->addEventListenerWithFixedPriority(nullptr, 1); },
         "lumo2d: EventDispatcher: the listener is null\n"},
        {[&] { dispatcher->addEventListenerWithFixedPriority(ping("zero"), 0); },
         "lumo2d: EventDispatcher: a fixed priority of 0 is reserved for scene-graph listeners\n"},
    };
    // Output is captured separately for each call, so each must print exactly its own line, with
    // nothing before or after it.
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        c.add();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    }
    EXPECT_EQ(listener->getReferenceCount(), references);
    // The first registration survives the refusals: the listener is heard once, not twice, and the
    // refused x and zero are not heard at all.
    dispatchPing();
    EXPECT_THAT(heard, ElementsAre("once"));
}

// Adds one touch with id 0 and builders for both kinds of touch listener, which write to the same
// heard log as the base fixture.
class TouchDispatch : public EventDispatch {
protected:
    void SetUp() override {
        EventDispatch::SetUp();
        // Made with new and not pooled, so the fixture owns this reference and gives it back in
        // TearDown, before the base fixture is torn down.
        touch = new Touch();
        touch->setTouchInfo(0, 10, 20);
    }
    void TearDown() override {
        touch->release();
        EventDispatch::TearDown();
    }

    // Claims every touch, none, or only the touch with one id.
    EventListenerTouchOneByOne* single(const std::string& name, bool claims, bool swallows, int onlyId = -1) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, name, claims, onlyId](Touch* t, Event*) {
            heard.push_back(name + " began");
            // A negative onlyId switches the id filter off. With claims true and onlyId 0, touch 0
            // is claimed and touch 1 refused; with claims false the id doesn't matter.
            return claims && (onlyId < 0 || t->getID() == onlyId);
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { heard.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { heard.push_back(name + " ended"); };
        listener->setSwallowTouches(swallows);
        return listener;
    }

    EventListenerTouchAllAtOnce* multi() {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Logs the number of touches delivered, which shows how many were left after swallowing.
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event*) {
            heard.push_back("all began " + std::to_string(touches.size()));
        };
        return listener;
    }

    // The event lives on the stack, which is enough because its listeners are called before
    // dispatchEvent returns.
    void send(EventTouch::EventCode code, std::vector<Touch*> touches) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        dispatcher->dispatchEvent(&event);
    }

    Touch* touch = nullptr;
};

TEST_F(TouchDispatch, ASwallowedTouchReachesNobodyAfterItsClaimer) {
    dispatcher->addEventListenerWithFixedPriority(single("swallower", true, true, 0), -1);
    dispatcher->addEventListenerWithFixedPriority(single("later", true, false), 1);
    dispatcher->addEventListenerWithFixedPriority(multi(), 1);

    send(EventTouch::EventCode::BEGAN, {touch});
    // The multi-touch listener is silent too: its one touch was swallowed, so no touches are left
    // to deliver.
    EXPECT_THAT(heard, ElementsAre("swallower began"));

    // A second touch nobody swallows goes on to the later listener and, alone, to the multi-touch one.
    Touch* other = new Touch();
    other->setTouchInfo(1, 30, 40);
    dispatcher->addEventListenerWithFixedPriority(single("passer", false, false), -2);
    heard.clear();
    send(EventTouch::EventCode::BEGAN, {touch, other});
    // One-by-one listeners run touch by touch. Touch 0 is refused by passer and swallowed by
    // swallower; touch 1 is refused by both and reaches later. The multi-touch listener comes
    // after all of these, although it shares priority 1 with later, and gets the one touch that
    // wasn't swallowed.
    EXPECT_THAT(heard, ElementsAre("passer began", "swallower began", "passer began", "swallower began", "later began",
                                   "all began 1"));
    other->release();
}

TEST_F(TouchDispatch, OnlyClaimedTouchesMoveAndEndAndEndingForgetsThem) {
    auto* claimer = single("claimer", true, false);
    dispatcher->addEventListenerWithFixedPriority(claimer, 1);
    dispatcher->addEventListenerWithFixedPriority(single("refuser", false, false), 2);

    send(EventTouch::EventCode::BEGAN, {touch});
    // The claim is recorded when the began callback returns true, and the moved and ended calls
    // below depend on it.
    EXPECT_THAT(claimer->claimedTouches(), ElementsAre(touch));
    send(EventTouch::EventCode::MOVED, {touch});
    send(EventTouch::EventCode::ENDED, {touch});
    // The refuser has moved and ended callbacks too, but it returned false at the start and so
    // hears nothing more of this touch.
    EXPECT_THAT(heard, ElementsAre("claimer began", "refuser began", "claimer moved", "claimer ended"));
    EXPECT_THAT(claimer->claimedTouches(), IsEmpty());
}

}  // namespace
}  // namespace lumo2d::testing
