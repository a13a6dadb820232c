#pragma once
// What the renderer paints for a view, or a free layer of its own (a thumbnail, a camera
// preview): contents image, background, corner radius, border, opacity, z position and
// sublayers. A view's layer takes its frame, background and opacity from the view.

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class GraphicsContext;
}

namespace plat::ui {

class View;

class Layer : public std::enable_shared_from_this<Layer> {
public:
    static std::shared_ptr<Layer> create();
    // The layer backing a view.
    static std::shared_ptr<Layer> createForView(const std::weak_ptr<View>& view);

    std::shared_ptr<View> view() const { return m_view.lock(); }

    Rect frame() const;
    void setFrame(const Rect& frame);
    std::optional<Color> backgroundColor() const;
    void setBackgroundColor(std::optional<Color> color);
    double opacity() const;
    void setOpacity(double opacity);

    // Makes the contents when they are first asked for, once: a picture nobody draws costs nothing.
    using ContentsSource = std::function<std::shared_ptr<const Image>()>;

    const std::shared_ptr<const Image>& contents() const;
    // Setting the picture shown already changes nothing.
    void setContents(std::shared_ptr<const Image> contents);
    // Replaces the contents (and any source not yet asked) with one made on demand.
    void setContentsSource(ContentsSource source);
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z) { m_zPosition = z; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    const Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color) { m_borderColor = color; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    std::shared_ptr<Layer> superlayer() const { return m_superlayer.lock(); }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void removeFromSuperlayer();

    // Draws the layer and everything under it in its own bounds coordinates: the bounds origin is
    // not taken off, so a scrolled view's content lands where its offset puts it.
    void renderInContext(GraphicsContext& context);

private:
    // Asks the window showing this layer, if any, for a new picture.
    void contentsChanged();

    std::weak_ptr<View> m_view;
    std::weak_ptr<Layer> m_superlayer;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    Rect m_frame;
    std::optional<Color> m_backgroundColor;
    double m_opacity = 1.0;
    mutable std::shared_ptr<const Image> m_contents;
    mutable ContentsSource m_contentsSource;
    double m_zPosition = 0;
    double m_cornerRadius = 0;
    bool m_masksToBounds = false;
    double m_borderWidth = 0;
    Color m_borderColor{0, 0, 0, 1};
    bool m_hidden = false;
};

}  // namespace plat::ui
