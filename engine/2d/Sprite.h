#pragma once
// A textured quad: one rectangle of a texture (maybe stored turned 90 degrees clockwise, maybe
// trimmed), placed, flipped, tinted and faded like any node. Alone it submits its quad with one
// quad command a frame, and only while it overlaps the window. Added to a sprite batch node it
// keeps its quad in the batch's atlas at its atlas index and draws nothing itself: the batch
// node asks it to updateTransform before drawing, and a change of geometry marks its subtree dirty
// once until then. A batched sprite keeps the batch's texture. Main thread only.

#include "engine/2d/Node.h"
#include "engine/2d/TextureProtocol.h"
#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/QuadCommand.h"

#include <cstdint>
#include <string>

namespace lumo2d {

class SpriteBatchNode;
class SpriteFrame;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    // The atlas index of a sprite whose quad is not in an atlas.
    static constexpr int64_t INDEX_NOT_INITIALIZED = -1;
    // The texture cache key of the built-in 2x2 opaque white texture.
    static constexpr const char* WHITE_IMAGE_KEY = "/lm_2x2_white_image";

    // Each autoreleased, or null when the initialiser fails.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;

    std::string getDescription() const override;

    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool ignore) override;

    // While batched, only sprites are taken (anything else is refused with a log line) and they
    // join the batch's atlas.
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return m_opacityModifyRGB; }
    bool init() override;
    void updateColor() override;

    virtual SpriteBatchNode* getBatchNode() const { return m_batchNode; }
    // Null makes the sprite draw itself again.
    virtual void setBatchNode(SpriteBatchNode* batchNode);
    // A file that cannot be loaded gives the white texture and leaves the rectangle as it was.
    virtual void setTexture(const std::string& filename);
    // Null means the white texture.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return m_texture; }
    virtual void setTextureRect(const Rect& rect);
    // The content size becomes `untrimmedSize`; the quad sits at its centre plus the frame offset.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { m_rect = rect; }
    // A name the sprite-frame cache lacks, or a null frame, leaves the sprite as it is.
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame);
    virtual void setDisplayFrame(SpriteFrame* spriteFrame) { setSpriteFrame(spriteFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new autoreleased frame of what the sprite shows.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Shows frame `frameIndex` of the named animation; nothing changes when there is no such frame.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);
    virtual bool isDirty() const { return m_dirty; }
    virtual void setDirty(bool dirty) { m_dirty = dirty; }
    void setBlendFunc(const BlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return m_blendFunc; }

    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    // False for a null frame.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False for a name the sprite-frame cache lacks.
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    // False when the file cannot be loaded.
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // Texture coordinates of `rect` (points) in the texture drawn from; nothing without a texture.
    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return m_flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return m_flippedY; }

    V3F_C4B_T2F_Quad getQuad() const { return m_quad; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    int64_t getAtlasIndex() const { return m_atlasIndex; }
    void setAtlasIndex(int64_t atlasIndex) { m_atlasIndex = atlasIndex; }
    const Rect& getTextureRect() const { return m_rect; }
    TextureAtlas* getTextureAtlas() const { return m_textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { m_textureAtlas = textureAtlas; }
    const Vec2& getOffsetPosition() const { return m_offsetPosition; }

protected:
    Sprite();

    // The geometry setters' mark: the first change after an update marks the subtree dirty.
    void markDirtyOnce();
    // Vertices of the untransformed quad from the offset position and the rectangle size.
    void setQuadVerticesFromOffset();
    // While batched, puts a child about to be added into the batch's atlas; false (logged) for a
    // node that is not a sprite.
    bool admitToBatch(Node* child);

    TextureAtlas* m_textureAtlas = nullptr;  // the batch's, while batched
    int64_t m_atlasIndex = INDEX_NOT_INITIALIZED;
    SpriteBatchNode* m_batchNode = nullptr;  // not retained
    bool m_dirty = false;
    bool m_recursiveDirty = false;  // the descendants are marked already
    bool m_shouldBeHidden = false;  // this sprite or a sprite above it in the batch is invisible
    Mat4 m_transformToBatch;
    BlendFunc m_blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* m_texture = nullptr;  // retained
    QuadCommand m_quadCommand;
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_offsetPosition;
    Vec2 m_unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad m_quad;
    bool m_opacityModifyRGB = false;
    bool m_flippedX = false;
    bool m_flippedY = false;
    bool m_insideBounds = true;  // the last visibility test
};

}  // namespace lumo2d
