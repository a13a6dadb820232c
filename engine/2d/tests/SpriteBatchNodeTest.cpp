// Sprite batch nodes over the test sheet: atlas growth, where added, removed and reordered sprites
// keep their quads, dirty marking and hiding inside a batch, a long random run that must keep the
// atlas in step with the sprites, and what happens to sprites that outlive their batch.

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/tests/SpriteFixture.h"
#include "engine/renderer/TextureAtlas.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

// A batch node that answers whether a sort is pending.
class OpenBatch : public SpriteBatchNode {
public:
    // The batch belongs to the autorelease pool, so a test that clears the pool on the way has to
    // retain it.
    static OpenBatch* create(Texture2D* texture, int64_t capacity) {
        auto* batch = new OpenBatch();
        batch->initWithTexture(texture, capacity);
        batch->autorelease();
        return batch;
    }
    // The flag is raised by changes that need a sort and is down again after a draw, which lets a
    // test tell a pending sort from one that was not needed.
    bool reorderPending() const { return m_reorderChildDirty; }
};

// A sprite that counts how often its subtree is marked dirty.
class CountingSprite : public Sprite {
public:
    static CountingSprite* create(Texture2D* texture) {
        auto* sprite = new CountingSprite();
        sprite->initWithTexture(texture, Rect(64, 0, 64, 64));
        sprite->autorelease();
        return sprite;
    }
    // Counts each call whatever the value passed, so a test sets marks to 0 just before the moves
    // it wants to measure.
    void setDirtyRecursively(bool value) override {
        ++marks;
        Sprite::setDirtyRecursively(value);
    }
    int marks = 0;
};

class SpriteBatchNodeTest : public testing::SpriteFixture {
protected:
    // The sprites below `node` in drawing order: children of negative z, the node, the others.
    static void drawingOrder(Node* node, std::vector<Sprite*>* order) {
        // The batch counts as placed from the start: it is no sprite and has no quad, so it must
        // not appear in the order.
        bool placed = dynamic_cast<SpriteBatchNode*>(node) != nullptr;
        // Relies on the child list being sorted by z, so a visit has to come first. For children
        // of z -1 and 0 the first is walked, then the node is entered, then the second is walked.
        for (Node* child : node->getChildren()) {
            if (!placed && child->getLocalZOrder() >= 0) {
                order->push_back(static_cast<Sprite*>(node));
                placed = true;
            }
            drawingOrder(child, order);
        }
        // Reached by a sprite with no children, or with negative ones alone: it comes after all of
        // them.
        if (!placed) {
            order->push_back(static_cast<Sprite*>(node));
        }
    }

    // The cell is 64 by 64, so with a centred anchor its left edge lies 32 from its position. The
    // position checks below build on that.
    Sprite* cell(int z = 0) const {
        Sprite* sprite = Sprite::createWithTexture(sheet, Rect(64, 0, 64, 64));
        sprite->setLocalZOrder(z);
        return sprite;
    }

    // Entry i of the descendants has atlas index i and atlas quad i is its quad; the atlas holds
    // exactly them, and they are exactly the sprites below the batch.
    static ::testing::AssertionResult inStep(SpriteBatchNode* batch) {
        const std::vector<Sprite*>& descendants = batch->getDescendants();
        TextureAtlas* atlas = batch->getTextureAtlas();
        // Compared first, so that the loop below reads no atlas quad beyond those in use.
        if (atlas->getTotalQuads() != static_cast<int64_t>(descendants.size())) {
            return ::testing::AssertionFailure()
                   << atlas->getTotalQuads() << " quads for " << descendants.size() << " sprites";
        }
        for (size_t i = 0; i < descendants.size(); ++i) {
            const V3F_C4B_T2F_Quad quad = descendants[i]->getQuad();
            if (descendants[i]->getAtlasIndex() != static_cast<int64_t>(i)) {
                return ::testing::AssertionFailure()
                       << "entry " << i << " has index " << descendants[i]->getAtlasIndex();
            }
            // Compares bytes, so positions, colours and texture coordinates must all match
            // exactly, with no tolerance.
            if (std::memcmp(&atlas->getQuads()[i], &quad, sizeof quad) != 0) {
                return ::testing::AssertionFailure() << "atlas quad " << i << " is not its sprite's";
            }
        }
        size_t below = 0;
        std::function<void(Node*)> count = [&](Node* node) {
            for (Node* child : node->getChildren()) {
                ++below;
                if (std::find(descendants.begin(), descendants.end(), child) == descendants.end()) {
                    // Marks a sprite that is missing from the descendants. The value is far above
                    // any real count, and the increments that follow neither wrap it nor bring it
                    // back to a matching one.
                    below = SIZE_MAX / 2;
                }
                count(child);
            }
        };
        count(batch);
        // Every sprite below was found in the list, and the index check above rules out one listed
        // twice, so equal counts mean that both hold the same sprites.
        if (below != descendants.size()) {
            return ::testing::AssertionFailure() << "the descendants are not the sprites below the batch";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SpriteBatchNodeTest, GrowsByAThirdWhenFull) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    for (int i = 0; i < 29; ++i) {
        batch->addChild(cell());
    }
    // 29 sprites fill the atlas exactly, so the next one has to grow it.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    batch->addChild(cell());
    // The new size fits (capacity + 1) * 4 / 3: (29 + 1) * 4 / 3 = 40 here, and (2 + 1) * 4 / 3 =
    // 4 for the small batch below.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_TRUE(inStep(batch));

    // Placing a quad at the capacity grows the atlas first.
    SpriteBatchNode* placed = SpriteBatchNode::createWithTexture(sheet, 2);
    placed->insertQuadFromSprite(cell(), 0);
    placed->insertQuadFromSprite(cell(), 1);
    Sprite* third = cell();
    third->setPosition(10, 20);
    // Index 2 equals the capacity of 2, so without growth there would be no room for this quad.
    placed->insertQuadFromSprite(third, 2);
    EXPECT_EQ(placed->getTextureAtlas()->getCapacity(), 4);
    EXPECT_EQ(placed->getTextureAtlas()->getTotalQuads(), 3);
    const V3F_C4B_T2F_Quad quad = third->getQuad();
    EXPECT_EQ(std::memcmp(&placed->getTextureAtlas()->getQuads()[2], &quad, sizeof quad), 0);
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 10 - 32);
    // Placing a quad does not enlist its sprite: the atlas holds three quads while the descendants
    // stay empty.
    EXPECT_TRUE(placed->getDescendants().empty());
}

TEST_F(SpriteBatchNodeTest, ASpriteWithChildrenTakesConsecutiveQuadsUntilTheSortPutsThemInZOrder) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    Sprite* first = cell();
    batch->addChild(first);
    Sprite* parent = cell();
    Sprite* behind = cell(-1);
    Sprite* above = cell(1);
    // Added in the reverse of their z order, so the list before the sort differs from the one
    // after it.
    parent->addChild(above, 1);
    parent->addChild(behind, -1);
    // Brings the whole subtree in at once: the two children were added before their parent had a
    // batch and get their quads here.
    batch->addChild(parent);

    // Parent, then its children in child-list order, after what was there.
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{first, parent, above, behind}));
    EXPECT_EQ(parent->getAtlasIndex(), 1);
    EXPECT_EQ(above->getAtlasIndex(), 2);
    EXPECT_EQ(behind->getAtlasIndex(), 3);
    EXPECT_TRUE(inStep(batch));

    // The draw runs the pending sort first, which moves the child of z -1 in front of its parent
    // and gives the quads their new places.
    EXPECT_EQ(drawCallsOf(batch), 1);
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{first, behind, parent, above}));
    EXPECT_TRUE(inStep(batch));
}

TEST_F(SpriteBatchNodeTest, RemovingAndReordering) {
    OpenBatch* batch = OpenBatch::create(sheet, 0);
    Sprite* sprites[3] = {cell(), cell(), cell()};
    for (Sprite* sprite : sprites) {
        batch->addChild(sprite);
    }
    // Settles the sort left pending by adding, so that the checks below see what removing and
    // reordering do by themselves.
    drawCallsOf(batch);
    EXPECT_FALSE(batch->reorderPending());

    batch->removeChild(sprites[0], true);
    // The quads behind the removed one close the gap, and each of their sprites must learn its new
    // index, here one lower.
    EXPECT_EQ(sprites[1]->getAtlasIndex(), 0);
    EXPECT_EQ(sprites[2]->getAtlasIndex(), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
    // The removed sprite has let go of the batch. An old index left in it would point at a quad
    // that now belongs to another sprite.
    EXPECT_EQ(sprites[0]->getBatchNode(), nullptr);
    EXPECT_EQ(sprites[0]->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    EXPECT_TRUE(inStep(batch));

    // The z is already 0, so nothing changes and no sort is asked for.
    batch->reorderChild(sprites[1], 0);
    EXPECT_FALSE(batch->reorderPending());
    // A new z just marks the batch; the quads move at the next draw.
    batch->reorderChild(sprites[1], 2);
    EXPECT_TRUE(batch->reorderPending());
    drawCallsOf(batch);
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{sprites[2], sprites[1]}));
    EXPECT_TRUE(inStep(batch));

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(sprites[1]->getBatchNode(), nullptr);
    EXPECT_EQ(drawCallsOf(batch), 0);  // an empty atlas submits nothing
}

// What a label does: quads placed at chosen indices, and sprites added without quads in that order.
TEST_F(SpriteBatchNodeTest, SpritesAddedWithoutQuadsKeepTheIndicesGiven) {
    OpenBatch* batch = OpenBatch::create(sheet, 0);
    Sprite* letters[3] = {cell(), cell(), cell()};
    for (int i = 0; i < 3; ++i) {
        letters[i]->setPosition(static_cast<float>(100 * i), 0);
        // Quad i is placed at index i, before any of the letters is a child of the batch.
        batch->insertQuadFromSprite(letters[i], i);
    }
    // Letter 1 comes last but has to be listed between the other two, so its place must follow
    // from the index given and not from the order of the calls.
    for (int i : {0, 2, 1}) {
        batch->addSpriteWithoutQuad(letters[i], i, i);
    }
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{letters[0], letters[1], letters[2]}));
    // Still three quads: adding the sprites made no second ones.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_FALSE(batch->reorderPending());
    EXPECT_EQ(batch->getChildByTag(1), letters[1]);
    EXPECT_EQ(drawCallsOf(batch), 1);
    EXPECT_TRUE(inStep(batch));
}

TEST_F(SpriteBatchNodeTest, SpritesOfEqualZKeepTheirOrderThroughLaterSorts) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    for (int i = 0; i < 40; ++i) {
        batch->addChild(cell());
    }
    drawCallsOf(batch);  // the sort gives every placed sprite arrival 0
    // A copy, because the batch changes its own list when the next sprite is added and sorted.
    const std::vector<Sprite*> before = batch->getDescendants();
    // Makes the next draw sort again, now with 40 sprites that share both z and arrival. Their
    // order survives only if the sort is stable.
    batch->addChild(cell());
    drawCallsOf(batch);
    const std::vector<Sprite*>& after = batch->getDescendants();
    // Compares the 40 earlier sprites; the new one is left out.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
}

TEST_F(SpriteBatchNodeTest, MovesMarkASubtreeOnceAndHiddenSpritesCollapse) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    CountingSprite* parent = CountingSprite::create(sheet);
    CountingSprite* child = CountingSprite::create(sheet);
    CountingSprite* grandchild = CountingSprite::create(sheet);
    child->addChild(grandchild);
    parent->addChild(child);
    batch->addChild(parent);
    // The draw writes the quads and clears the dirty flags. Without it the moves below would meet
    // sprites that are already dirty.
    drawCallsOf(batch);
    EXPECT_FALSE(parent->isDirty());
    EXPECT_FALSE(grandchild->isDirty());
    parent->marks = child->marks = grandchild->marks = 0;

    // The first move marks the whole subtree. The second finds the parent already dirty and does
    // not walk down again, hence one mark each after two moves.
    parent->setPosition(100, 100);
    parent->setPosition(200, 100);
    EXPECT_EQ(parent->marks, 1);
    EXPECT_EQ(child->marks, 1);
    EXPECT_EQ(grandchild->marks, 1);
    EXPECT_TRUE(grandchild->isDirty());

    // Hiding the parent hides its descendants as well. Their quads keep their places in the atlas,
    // but with all corners on one point they cover no pixels.
    parent->setVisible(false);
    drawCallsOf(batch);
    // Read again after the sprites are shown. No sprite is added in between, so the atlas has no
    // need to grow and move its quads.
    const V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    for (int i = 0; i < 3; ++i) {
        for (const V3F_C4B_T2F* corner : {&quads[i].tl, &quads[i].bl, &quads[i].tr, &quads[i].br}) {
            EXPECT_EQ(corner->vertices.x, 0) << "quad " << i;
            EXPECT_EQ(corner->vertices.y, 0) << "quad " << i;
        }
    }
    parent->setVisible(true);
    drawCallsOf(batch);
    // The child sits on its parent's origin (200 - 32), its anchor in the middle.
    EXPECT_FLOAT_EQ(quads[child->getAtlasIndex()].bl.vertices.x, 200 - 32 - 32);
}

// Picks one random action per step and compares atlas, descendants and child tree after each draw,
// the point at which a pending sort has been carried out.
TEST_F(SpriteBatchNodeTest, ARandomRunKeepsTheAtlasInStepWithTheSprites) {
    OpenBatch* batch = OpenBatch::create(sheet, 0);
    batch->retain();  // the pool is cleared on the way
    // The fixed seed gives the same steps on each run, so a failing step number can be reached
    // again.
    std::mt19937 random(98);
    // Returns 0 to below - 1. The argument must not be 0, so picking from inBatch needs at least
    // one sprite in it.
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    std::vector<Sprite*> inBatch;
    // Rebuilt before each step, because a step may remove a whole subtree and clearing the pool
    // may destroy it. Pointers kept from earlier steps could dangle.
    const auto collect = [&] {
        inBatch.clear();
        std::function<void(Node*)> walk = [&](Node* node) {
            for (Node* child : node->getChildren()) {
                inBatch.push_back(static_cast<Sprite*>(child));
                walk(child);
            }
        };
        walk(batch);
    };
    int visits = 0;
    for (int step = 0; step < 2000; ++step) {
        collect();
        // Of ten values, 0 to 3 add, 4 and 5 remove, 6 and 7 reorder, and 8 and 9 draw and check.
        const int what = pick(10);
        // An empty batch turns any pick into an add, which also keeps the other branches from
        // picking out of an empty list.
        if (what < 4 || inBatch.empty()) {  // add, to the batch or below a sprite in it
            // z runs from -3 to 3, so sprites fall on both sides of their parent and often share a
            // value.
            Sprite* sprite = cell(pick(7) - 3);
            if (pick(3) == 0) {
                // One add in three brings a sprite that already has a child, so that subtrees are
                // added whole as well as single sprites.
                sprite->addChild(cell(pick(3) - 1));
            }
            Node* parent = inBatch.empty() || pick(2) == 0 ? static_cast<Node*>(batch) : inBatch[pick(inBatch.size())];
            parent->addChild(sprite, sprite->getLocalZOrder());
        } else if (what < 6) {
            inBatch[pick(inBatch.size())]->removeFromParentAndCleanup(true);
        } else if (what < 8) {
            Sprite* sprite = inBatch[pick(inBatch.size())];
            // Goes through the parent, which may be the batch or another sprite. The z picked can
            // equal the present one.
            sprite->getParent()->reorderChild(sprite, pick(7) - 3);
            if (pick(2) == 0) {
                sprite->setPosition(static_cast<float>(pick(480)), static_cast<float>(pick(320)));
            }
        } else {
            // Has to come before the checks: until the draw, sorts and changed positions may still
            // be waiting.
            drawCallsOf(batch);
            ++visits;
            ASSERT_TRUE(inStep(batch)) << "after step " << step;
            std::vector<Sprite*> order;
            drawingOrder(batch, &order);
            // The expected order is built from the child tree alone, so it does not depend on the
            // indices that the batch keeps.
            ASSERT_EQ(order, batch->getDescendants()) << "after step " << step;
            // Lets the removed sprites be destroyed during the run, so a pointer to one left in
            // the batch would show up in later steps. The batch itself lives on through the retain
            // above.
            PoolManager::getInstance()->getCurrentPool()->clear();
            gl.clearCalls();
        }
    }
    // About a fifth of the 2000 steps, some 400, should be draws. The bound makes sure that the
    // run really checked often.
    EXPECT_GT(visits, 300);
    batch->release();
}

TEST_F(SpriteBatchNodeTest, SpritesThatOutliveTheirBatchDrawThemselves) {
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    batch->retain();
    Sprite* parent = cell();
    Sprite* child = cell();
    parent->addChild(child);
    batch->addChild(parent);
    // Keeps the child past both its parent and the batch, which are destroyed further down.
    child->retain();
    drawCallsOf(batch);
    // Takes away the pool's references: the batch is left with the test's, the parent with the
    // batch's, and the child with its parent's and the test's.
    PoolManager::getInstance()->getCurrentPool()->clear();

    // Destroys the batch and with it the parent. The child must be cut loose on the way, or it
    // would go on pointing at a freed batch and atlas.
    batch->release();
    EXPECT_EQ(child->getBatchNode(), nullptr);
    EXPECT_EQ(child->getTextureAtlas(), nullptr);
    EXPECT_EQ(child->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    child->setOpacity(100);  // wrote into the atlas while batched
    child->setPosition(100, 100);
    // The transform flag makes the child work out its position anew, and the one draw call is its
    // own, with no batch involved.
    EXPECT_EQ(drawCallsOf(child, Node::FLAGS_TRANSFORM_DIRTY), 1);
    child->release();
}

TEST_F(SpriteBatchNodeTest, RefusesWhatItCannotDraw) {
    EXPECT_EQ(SpriteBatchNode::create("sprites/none.png"), nullptr);
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
    // Shows that the null for the other path comes from the missing image and not from loading by
    // path as such.
    ASSERT_NE(SpriteBatchNode::create("sprites/sheet.png"), nullptr);

    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet);
    Sprite* batched = cell();
    batch->addChild(batched);
    ::testing::internal::CaptureStdout();
    // A plain node has no quad to put into the atlas, so both the batch and a sprite inside it
    // must turn it down, each with its own message.
    batch->addChild(Node::create());
    batched->addChild(Node::create());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "lumo2d: SpriteBatchNode::addChild: only sprites can be added\n"
              "lumo2d: Sprite::addChild: a batched sprite takes only sprites as children\n");
    // The refused nodes left no trace: the children are as before, and the atlas still matches
    // them.
    EXPECT_EQ(batch->getChildrenCount(), 1);
    EXPECT_EQ(batched->getChildrenCount(), 0);
    EXPECT_TRUE(inStep(batch));
}

}  // namespace
}  // namespace lumo2d
