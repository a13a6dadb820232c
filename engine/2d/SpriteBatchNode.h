#pragma once
// Sprites of one texture drawn with one batch command. Every sprite added, and every sprite below
// it, keeps its quad in the node's atlas at its atlas index; the descendants list holds them in
// atlas order, so entry i has atlas index i and atlas quad i is its quad. Each visit sorts by z
// when something was reordered (children of negative z go before their parent), brings the dirty
// quads up to date and submits the atlas. Children are never visited one by one, and only sprites
// are taken as children. When the node goes, the sprites still in it draw themselves again. A
// label on the system font has no atlas: it gives no texture and removes children without quads.
// Main thread only.

#include "engine/2d/Node.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/renderer/BatchCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lumo2d {

class Sprite;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    // Quads the atlas holds when a capacity of 0 is asked for.
    static constexpr int64_t DEFAULT_CAPACITY = 29;

    // Each autoreleased, or null when the texture is null or the file cannot be loaded.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int64_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* create(const std::string& fileImage, int64_t capacity = DEFAULT_CAPACITY);

    ~SpriteBatchNode() override;

    std::string getDescription() const override;

    bool initWithTexture(Texture2D* texture, int64_t capacity);
    bool initWithFile(const std::string& fileImage, int64_t capacity);
    // An empty texture and the default capacity.
    bool init() override;

    using Node::addChild;
    // A node that is not a sprite is refused with a log line.
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }

    TextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    const std::vector<Sprite*>& getDescendants() const { return m_descendants; }

    // Puts the sprite and then its children, recursively, at the end of the atlas.
    void appendChild(Sprite* sprite);
    // Takes the sprite's quad out of the atlas, then its children's; they draw themselves again.
    void removeSpriteFromAtlas(Sprite* sprite);
    void reorderBatch(bool reorder) { m_reorderChildDirty = reorder; }

    // For subclasses that lay sprites out themselves. The sprite's quad goes into the atlas at
    // `index` (growing it first when needed), but the sprite joins neither the children nor the
    // descendants.
    void insertQuadFromSprite(Sprite* sprite, int64_t index);
    // Adds the sprite as a child with atlas index `z` and no quad, keeping the order given.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int tag);

protected:
    SpriteBatchNode() = default;

    void updateBlendFunc();
    // True (logged) for a node that is not a sprite.
    static bool refuses(Node* child);
    // Grows the atlas by about a third: (capacity + 1) * 4 / 3.
    void increaseAtlasCapacity();
    // Gives the sprite and its subtree consecutive atlas indices from `index`, in drawing order.
    void updateAtlasIndex(Sprite* sprite, int64_t* index);
    void swap(int64_t oldIndex, int64_t newIndex);

    TextureAtlas* m_textureAtlas = nullptr;  // owned
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand m_batchCommand;
    std::vector<Sprite*> m_descendants;  // not retained: the children lists hold them
};

}  // namespace lumo2d
