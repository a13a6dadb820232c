// Protected nodes: the second child list beside the ordinary one, in drawing, life cycle, cascades
// and removal.

#include "engine/2d/ProtectedNode.h"
#include "engine/2d/tests/NodeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lumo2d::testing {
namespace {

// A protected node that logs its own draw as "W".
class Widget : public ProtectedNode {
public:
    // The new reference is handed to the autorelease pool, so the caller owns none. A case that
    // clears the pool must retain the widget first.
    static Widget* create(CallLog* log) {
        auto* widget = new Widget(log);
        widget->autorelease();
        return widget;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { m_log->push_back("W"); }

private:
    explicit Widget(CallLog* log) : m_log(log) {}
    CallLog* m_log;
};

class ProtectedNodeTest : public NodeFixture {
protected:
    // Puts one space between entries and none before the first, so an empty log gives an empty
    // string.
    std::string joined() const {
        std::string text;
        for (const std::string& entry : log) {
            text += (text.empty() ? "" : " ") + entry;
        }
        return text;
    }
    // What one visit from `root` draws.
    std::string drawn(Node* root) {
        // Drops what adding or entering children logged earlier, so the result holds this visit
        // alone.
        log.clear();
        visit(root);
        return joined();
    }
};

TEST_F(ProtectedNodeTest, ProtectedChildrenLiveBesideTheOrdinaryOnes) {
    struct Case {
        const char* what;
        // Each case returns its outcome as text instead of checking it, which lets one loop
        // compare them all.
        std::function<std::string(Widget*)> act;
        std::string expected;
    };
    const Case cases[] = {
        {"protected z 0 draws after the node, before ordinary z 0",
         [&](Widget* w) {
             // The ordinary child is added first, so the protected one drawing ahead of it comes
             // from its list and not from the order of adding.
             w->addChild(node("a"), 0);
             w->addProtectedChild(node("p"), 0);
             return drawn(w);
         },
         "W p a"},
        {"protected z -1 draws after ordinary z -5, before the node",
         [&](Widget* w) {
             w->addProtectedChild(node("p"), -1);
             w->addChild(node("a"), -5);
             return drawn(w);
         },
         "a p W"},
        {"removeAllChildren leaves the protected children",
         [&](Widget* w) {
             w->addChild(node("a"));
             w->addProtectedChild(node("p"));
             w->removeAllChildren();
             // The count covers ordinary children alone: it is 0 although "p" is still drawn.
             return drawn(w) + " / " + std::to_string(w->getChildrenCount());
         },
         "W p / 0"},
        {"they enter and exit with the node, and at once when it runs",
         [&](Widget* w) {
             w->addProtectedChild(node("p"));
             w->onEnter();
             // The widget is already running, so "q" has to enter during this call, while "p"
             // entered with the widget.
             w->addProtectedChild(node("q"));
             w->onExit();
             return joined();
         },
         "p.onEnter q.onEnter p.onExit q.onExit"},
        {"cascading opacity reaches them",
         [&](Widget* w) {
             RecordingNode* p = node("p");
             w->addProtectedChild(p);
             w->setCascadeOpacityEnabled(true);
             w->setOpacity(128);
             return std::to_string(p->getDisplayedOpacity());
         },
         "128"},
        {"an unknown tag removes nothing",
         [&](Widget* w) {
             w->addProtectedChild(node("p"), 0, 1);
             w->removeProtectedChildByTag(2);
             return drawn(w);
         },
         "W p"},
        {"equal z keeps the order of adding, then of reordering",
         [&](Widget* w) {
             RecordingNode* p = node("p");
             w->addProtectedChild(p, 1);
             w->addProtectedChild(node("q"), 1);
             // Kept as a string because the next call to drawn clears the log.
             const std::string added = drawn(w);
             // The z is unchanged, yet the call still moves "p" behind its equal "q", as if it had
             // just been added.
             w->reorderProtectedChild(p, 1);
             return added + " / " + drawn(w);
         },
         "W p q / W q p"},
        {"after a visit the node arrived first among equals",
         [&](Widget* w) {
             RecordingNode* root = node("root");
             root->addChild(node("b"));
             root->addChild(w);
             root->addChild(node("c"));
             const std::string first = drawn(root);
             // The visit reset the widget's arrival to 0. It therefore sorts ahead of "b" once
             // adding "d" causes another sort, though it was drawn after "b" before.
             const int arrival = w->getOrderOfArrival();
             root->addChild(node("d"));  // the next visit sorts again
             return first + " / " + std::to_string(arrival) + " / " + drawn(root);
         },
         "root b W c / 0 / root W b c d"},
        {"a child that already has a parent is refused",
         [&](Widget* w) {
             RecordingNode* p = node("p");
             w->addChild(p);
             // Refused because "p" already belongs to the ordinary list; the null child after it
             // is refused too, leaving the protected list empty.
             w->addProtectedChild(p);
             w->addProtectedChild(nullptr);
             return std::to_string(w->getProtectedChildren().size());
         },
         "0"},
        {"a protected child kept past its node has no parent",
         [&](Widget*) {
             // Makes its own widget because clearing the pool also releases the one the loop
             // passed in, which must not be used after that.
             Widget* w = Widget::create(&log);
             w->retain();
             RecordingNode* p = node("p");
             p->retain();
             w->addProtectedChild(p);
             PoolManager::getInstance()->getCurrentPool()->clear();
             w->release();  // the last reference
             // Read before the release below, which may destroy the child.
             const bool orphan = p->getParent() == nullptr;
             p->release();
             return std::string(orphan ? "no parent" : "a parent");
         },
         "no parent"},
    };
    for (const Case& c : cases) {
        log.clear();
        // Each case gets a new widget and an empty log, so none depends on those before it.
        EXPECT_EQ(c.act(Widget::create(&log)), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace lumo2d::testing
