/*
 * Keeps a per-thread stack whose entries either own an image and its drawing context or merely
 * point at a context pushed by the caller. The two kinds are told apart by whether `image` is set,
 * and each closing call removes only its own kind, so a mismatched call leaves the stack as it
 * was. Pending drawing is flushed before an image is handed out.
 */
#include "platform/graphics/ImageContext.h"

#include "platform/foundation/DeviceInfo.h"

#include <cmath>
#include <memory>
#include <vector>

namespace plat {

namespace {

// Members are destroyed in reverse order, so `owned` goes before the image it draws on.
struct Entry {
    std::unique_ptr<Image> image;  // set for image contexts
    std::unique_ptr<GraphicsContext> owned;
    GraphicsContext* context;
};

thread_local std::vector<Entry> t_stack;

// 10.1 points at scale 2 make 20.2, hence 21 pixels, while a product of 20.0000001 stays 20.
int pixelsFor(double points, double scale) {
    // A hair below a whole number still counts as that number.
    return points <= 0 ? 0 : static_cast<int>(std::ceil(points * scale - 1e-6));
}

}  // namespace

void beginImageContextWithOptions(const Size& size, bool opaque, double scale) {
    if (scale <= 0) {
        scale = DeviceInfo::shared().screenScale();
    }
    // On the heap, so the image keeps its address when the entry moves or the stack grows.
    auto image = std::make_unique<Image>(pixelsFor(size.width, scale), pixelsFor(size.height, scale), scale);
    auto context = std::make_unique<GraphicsContext>(*image);
    if (opaque) {
        context->setFillColor(Color::blackColor());
        context->fillRect(Rect(0, 0, size.width, size.height));
    }
    GraphicsContext* raw = context.get();
    t_stack.push_back({std::move(image), std::move(context), raw});
}

GraphicsContext* currentContext() {
    return t_stack.empty() ? nullptr : t_stack.back().context;
}

Image imageFromCurrentImageContext() {
    if (t_stack.empty() || !t_stack.back().image) {
        return Image();
    }
    const Entry& top = t_stack.back();
    top.context->flush();
    Image copy = *top.image;
    copy.mutablePixels();  // its own pixels: later drawing in the context does not reach it
    return copy;
}

void endImageContext() {
    if (!t_stack.empty() && t_stack.back().image) {
        t_stack.pop_back();
    }
}

Image takeImageEndingImageContext() {
    if (t_stack.empty() || !t_stack.back().image) {
        return Image();
    }
    Entry top = std::move(t_stack.back());
    t_stack.pop_back();
    top.context->flush();
    top.owned.reset();  // done drawing before the pixels leave
    return std::move(*top.image);
}

// The context is not owned: it must outlive its entry on the stack.
void pushContext(GraphicsContext& context) {
    t_stack.push_back({nullptr, nullptr, &context});
}

void popContext() {
    if (!t_stack.empty() && !t_stack.back().image) {
        t_stack.pop_back();
    }
}

}  // namespace plat
