// A node's components: added under unique names, entered, updated with the node's own per-frame
// update, exited and released when removed.

#include "engine/2d/tests/NodeFixture.h"
#include "engine/base/Component.h"
#include "engine/base/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace lumo2d::testing {
namespace {

// Checks how a node holds its components, using a component that writes each callback and its own
// destruction to a shared log. Tests build components through the fixture, attach them to a node,
// drive frames by calling the scheduler directly, and compare the log with the exact sequence
// expected. Ownership is part of what is checked: components start with one reference in the
// autorelease pool, so clearing the pool leaves the container or the test as the holder. Hooks run
// from inside the update and exit callbacks let a test change the container while it is being
// walked.
class RecordingComponent : public Component {
public:
    static RecordingComponent* create(CallLog* log, const std::string& name) {
        auto* component = new RecordingComponent(log);
        component->setName(name);
        component->autorelease();
        return component;
    }
    // The name is still readable here, because the base part is destroyed after this body has run.
    ~RecordingComponent() override { m_log->push_back(label() + ".destroyed"); }

    // The suffix makes each exact log comparison also prove that the owner is set during enter,
    // and onExit does the same for exit.
    void onEnter() override { m_log->push_back(label() + ".onEnter" + (getOwner() ? "" : " without owner")); }
    void onExit() override {
        m_log->push_back(label() + ".onExit" + (getOwner() ? "" : " without owner"));
        if (onExitDo) {
            onExitDo();
        }
    }
    void update(float delta) override {
        m_log->push_back(label() + ".update " + std::to_string(delta));
        if (onUpdateDo) {
            onUpdateDo();
        }
    }

    std::function<void()> onUpdateDo;
    std::function<void()> onExitDo;

private:
    explicit RecordingComponent(CallLog* log) : m_log(log) {}
    // Gives a component with an empty name a visible label in the log.
    std::string label() const { return getName().empty() ? "unnamed" : getName(); }
    CallLog* m_log;
};

class NodeComponent : public NodeFixture {
protected:
    RecordingComponent* component(const std::string& name) { return RecordingComponent::create(&log, name); }
    Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
};

TEST_F(NodeComponent, NamesAreUniqueAndANodeWithoutComponentsFindsNone) {
    Node* owner = Node::create();
    EXPECT_EQ(owner->getComponent(""), nullptr);
    EXPECT_EQ(owner->getComponent("a"), nullptr);
    EXPECT_FALSE(owner->removeComponent("a"));
    // Must do nothing on a node that never had a component.
    owner->removeAllComponents();

    RecordingComponent* first = component("");
    // The empty string counts as a name like any other, so this second component clashes with the
    // first.
    RecordingComponent* second = component("");
    EXPECT_TRUE(owner->addComponent(first));
    EXPECT_FALSE(owner->addComponent(second));
    EXPECT_EQ(first->getOwner(), owner);
    // One reference is the pool's and one the container's. The refused component below keeps only
    // the pool's.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(owner->getComponent(""), first);
    // Adding enters the component at once, though the node itself was never entered; the refused
    // one does not enter at all.
    EXPECT_EQ(log, (CallLog{"unnamed.onEnter"}));
}

TEST_F(NodeComponent, RemovingTheOnlyHolderExitsThenDestroys) {
    Node* owner = Node::create();
    // Keeps the node alive when the pool is cleared below.
    owner->retain();
    owner->addComponent(component("a"));
    PoolManager::getInstance()->getCurrentPool()->clear();  // the container is the only holder
    log.clear();
    EXPECT_TRUE(owner->removeComponent("a"));
    EXPECT_EQ(log, (CallLog{"a.onExit", "a.destroyed"}));
    EXPECT_FALSE(owner->removeComponent("a"));
    EXPECT_EQ(owner->getComponent("a"), nullptr);
    owner->release();
}

TEST_F(NodeComponent, UpdatesFollowTheNodesOwnUpdateAndRemoveAllUnschedulesIt) {
    Node* owner = Node::create();
    owner->retain();
    RecordingComponent* disabled = component("off");
    disabled->setEnabled(false);
    owner->addComponent(disabled);
    owner->onEnter();
    // Frames are driven by hand; the node has entered, but nothing has scheduled its update yet.
    scheduler()->update(0.5f);
    EXPECT_EQ(log, (CallLog{"off.onEnter"})) << "no update before the node schedules its own";

    owner->scheduleUpdate();
    scheduler()->update(0.5f);
    EXPECT_EQ(log.back(), "off.update 0.500000") << "a disabled component is updated too";

    owner->addComponent(component("on"));
    // Leaves the container as the only holder of both components, so removing them destroys them;
    // the pointer to the disabled one must not be used after that.
    PoolManager::getInstance()->getCurrentPool()->clear();
    log.clear();
    owner->removeAllComponents();
    // Sorted so that the check does not depend on which component the container takes first. That
    // exit comes before destruction is checked in the test above.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (CallLog{"off.destroyed", "off.onExit", "on.destroyed", "on.onExit"}));

    // The node's own update is gone as well: a component added now is never updated.
    owner->addComponent(component("later"));
    log.clear();
    scheduler()->update(0.5f);
    EXPECT_TRUE(log.empty());
    owner->onExit();
    owner->release();
}

TEST_F(NodeComponent, DestroyingTheNodeExitsAndReleasesItsComponents) {
    Node* owner = Node::create();
    owner->addComponent(component("a"));
    RecordingComponent* kept = component("b");
    kept->retain();
    owner->addComponent(kept);
    log.clear();
    // The kept component has three references here: the pool's, the test's and the container's.
    // Clearing the pool and destroying the node take two of them, which leaves the 1 checked
    // below.
    PoolManager::getInstance()->getCurrentPool()->clear();  // the node and "a" go
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (CallLog{"a.destroyed", "a.onExit", "b.onExit"}));
    EXPECT_EQ(kept->getOwner(), nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
}

// A component that adds or removes components while its container walks them is refused, so the
// walk never steps over a changed map.
TEST_F(NodeComponent, ChangesWhileTheContainerWalksAreRefused) {
    Node* owner = Node::create();
    owner->retain();
    RecordingComponent* walker = component("walker");
    RecordingComponent* extra = component("extra");
    extra->retain();
    owner->addComponent(walker);
    // Runs inside the container's update walk. Each of the three attempts must be refused and
    // print one line.
    walker->onUpdateDo = [owner, extra] {
        EXPECT_FALSE(owner->addComponent(extra));
        EXPECT_FALSE(owner->removeComponent("walker"));
        owner->removeAllComponents();
    };
    // Leaving through removeAllComponents is a walk too, so adding from the exit callback is
    // refused as well.
    walker->onExitDo = [owner, extra] { EXPECT_FALSE(owner->addComponent(extra)); };
    owner->onEnter();
    owner->scheduleUpdate();

    ::testing::internal::CaptureStdout();
    // The frame prints the first three lines through the update hook; the removal after it prints
    // the fourth through the exit hook.
    scheduler()->update(0.5f);
    owner->removeAllComponents();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "lumo2d: ComponentContainer::add: the components are being walked\n"
              "lumo2d: ComponentContainer::remove: the components are being walked\n"
              "lumo2d: ComponentContainer::removeAll: the components are being walked\n"
              "lumo2d: ComponentContainer::add: the components are being walked\n");
    EXPECT_EQ(extra->getOwner(), nullptr);
    EXPECT_EQ(extra->getReferenceCount(), 2u);  // the test's and the pool's
    // The refusals blocked only calls made from inside a walk; the removal made from outside did
    // go through.
    EXPECT_EQ(owner->getComponent("walker"), nullptr);
    EXPECT_TRUE(owner->addComponent(extra)) << "the container takes changes again after the walk";
    owner->onExit();
    owner->release();
    extra->release();
}

}  // namespace
}  // namespace lumo2d::testing
