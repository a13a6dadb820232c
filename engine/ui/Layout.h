#pragma once
// The panel: a widget that holds widgets, places them with a layout manager of its type, draws a
// background (a solid colour or a gradient, and an image, plain or nine-slice) behind them and may
// clip them to its rectangle. Child changes, type changes, size changes and entering only mark the
// layout dirty; one manager pass runs at the next visit. Clipping by stencil follows any transform
// and costs a full-screen quad a frame; clipping by scissor takes the panel's axis-aligned
// rectangle in world space, cut to the nearest clipping panel above it through panels only. The
// stencil layers of nested panels share one process-wide counter: at most 8 nest in an 8-bit
// stencil. A clipping type other than stencil or scissor draws nothing while clipping is on. Main
// thread only.

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/Widget.h"
#include "platform/gl/GLFunctions.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumo2d {
class DrawNode;
class LayerColor;
class LayerGradient;
}  // namespace lumo2d

namespace lumo2d::ui {

class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // The background renderers are protected children: the colour or gradient layer below the
    // image, both with this tag.
    static constexpr int kBackGroundColorZOrder = -2;
    static constexpr int kBackGroundImageZOrder = -1;
    static constexpr int kBackGroundTag = -1;

    using PassFocusToChildCallback = std::function<int(FocusDirection direction, Widget* current)>;

    static Layout* create();
    // The stencil layer in use by the panel being drawn; -1 outside clipping panels.
    static int32_t getCurrentStencilLayer();

    ~Layout() override;

    bool init() override;
    std::string getDescription() const override;
    void onEnter() override;
    void onExit() override;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    bool isLayoutPanel() const override { return true; }

    virtual void setClippingEnabled(bool able);
    bool isClippingEnabled() const override { return m_clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return m_clippingType; }
    // The scissor rectangle in world points, kept until the size changes or the panel enters.
    const Rect& getClippingRect();

    // Stores the type, gives every widget child a parameter of its kind when it lacks one, and
    // marks the layout dirty, even for the type in use.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return m_layoutType; }
    // Runs a fresh manager when the layout is dirty; clears the mark, also when the type has none.
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    // Marks the layout dirty: the manager runs again at the next visit.
    void requestDoLayout() { m_doLayoutDirty = true; }
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }

    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return m_colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return m_cColor; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return m_gStartColor; }
    const Color3B& getBackGroundEndColor() const { return m_gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return m_cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return m_alongVector; }

    // An empty name changes nothing. A type other than LOCAL or PLIST loads nothing, but the name
    // and the type are kept.
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    const std::string& getBackGroundImageFileName() const { return m_backGroundImageFileName; }
    // Swaps the renderer and loads the kept image into it with the kept cap insets.
    void setBackGroundImageScale9Enabled(bool able);
    bool isBackGroundImageScale9Enabled() const { return m_backGroundScale9Enabled; }
    // Kept always; applied while nine-slice is on.
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return m_backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return m_backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return m_backGroundImageOpacity; }

    bool isLoopFocus() const { return m_loopFocus; }
    bool isPassFocusToChild() const { return m_passFocusToChild; }
    // Moves the focus among the children along the layout direction, into child panels and out at
    // the ends; see LayoutFocus.cpp.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // The children's sizes summed, margins halved in, spread along the layout direction.
    Size getLayoutAccumulatedSize() const;

    // Picks the index of the child that receives the focus passed into this panel.
    PassFocusToChildCallback onPassFocusToChild;

protected:
    Layout() = default;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Gives a widget child the parameter kind the layout type reads, unless it has one.
    void supplyTheLayoutParameterLackToChild(Widget* child);
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void setStencilClippingSize(const Size& size);
    void onBeforeVisitStencil();
    void onAfterDrawStencil();
    void onAfterVisitStencil();
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    void addBackGroundImage();
    void removeBackGroundImage();

    // The focus search.
    Vec2 getWorldCenterPoint(Widget* widget) const;
    // The smallest (or largest) whole distance from the base widget to a focus-enabled descendant.
    float calculateDistance(Widget* baseWidget, bool nearest) const;
    // The index of the focus-enabled child nearest to (or farthest from) the base widget.
    int findChildWidgetIndex(FocusDirection direction, Widget* baseWidget, bool nearest) const;
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    // The first widget child at or after the index, else the nearest one before it.
    Widget* getChildWidgetByIndex(ssize_t index) const;
    Widget* findFirstNonLayoutWidget() const;
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    // Steps to the next (+1) or previous (-1) focus-enabled child, trying each child at most once.
    Widget* stepFocus(FocusDirection direction, Widget* current, int step);
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    bool isAnyChildFocusEnabled() const;

    bool m_clippingEnabled = false;
    bool m_backGroundScale9Enabled = false;
    Node* m_backGroundImage = nullptr;  // a protected child: a Sprite or a Scale9Sprite
    std::string m_backGroundImageFileName;
    Rect m_backGroundImageCapInsets;
    BackGroundColorType m_colorType = BackGroundColorType::NONE;
    TextureResType m_bgImageTexType = TextureResType::LOCAL;
    LayerColor* m_colorRender = nullptr;        // a protected child
    LayerGradient* m_gradientRender = nullptr;  // a protected child
    Color3B m_cColor = Color3B::WHITE;
    Color3B m_gStartColor = Color3B::WHITE;
    Color3B m_gEndColor = Color3B::WHITE;
    Vec2 m_alongVector{0.0f, -1.0f};
    uint8_t m_cOpacity = 255;
    Type m_layoutType = Type::ABSOLUTE;
    ClippingType m_clippingType = ClippingType::STENCIL;
    DrawNode* m_clippingStencil = nullptr;  // retained while stencil clipping is on
    Rect m_clippingRect;
    bool m_doLayoutDirty = true;
    bool m_clippingRectDirty = true;

    // The stencil and depth state found before this panel's stencil layer, put back after it.
    bool m_currentStencilEnabled = false;
    GLuint m_currentStencilWriteMask = ~0u;
    GLenum m_currentStencilFunc = GL_ALWAYS;
    GLint m_currentStencilRef = 0;
    GLuint m_currentStencilValueMask = ~0u;
    GLenum m_currentStencilFail = GL_KEEP;
    GLenum m_currentStencilPassDepthFail = GL_KEEP;
    GLenum m_currentStencilPassDepthPass = GL_KEEP;
    GLboolean m_currentDepthWriteMask = GL_TRUE;
    // The scissor state found before this panel's scissor, put back after it.
    bool m_previousScissorEnabled = false;
    GLint m_previousScissorBox[4] = {};

    Color3B m_backGroundImageColor = Color3B::WHITE;
    uint8_t m_backGroundImageOpacity = 255;
    GLuint m_maskLayerLe = 0;  // this panel's stencil bit and every outer one

    GroupCommand m_groupCommand;
    CustomCommand m_beforeVisitCmdStencil;
    CustomCommand m_afterDrawStencilCmd;
    CustomCommand m_afterVisitCmdStencil;
    CustomCommand m_beforeVisitCmdScissor;
    CustomCommand m_afterVisitCmdScissor;

    bool m_loopFocus = false;
    bool m_passFocusToChild = true;
    bool m_isFocusPassing = false;
    bool m_choosingChildToFocus = false;  // inside passFocusToChild
};

}  // namespace lumo2d::ui
