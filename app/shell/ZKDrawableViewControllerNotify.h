#pragma once
// Optional hooks a drawable screen calls on itself around turning drawing on and off, in this
// order: will enable, did enable, will disable, did disable. A screen that overrides a hook also
// answers true to its respondsTo…; only then is the hook called (and, for the two will-hooks, the
// matching notification posted).

#include <memory>

class ZKDrawingView;

class ZKDrawableViewControllerNotify {
public:
    virtual ~ZKDrawableViewControllerNotify() = default;

    virtual void drawingViewWillEnable() {}
    virtual bool respondsToDrawingViewWillEnable() const { return false; }
    virtual void drawingViewDidEnable(const std::shared_ptr<ZKDrawingView>& /*drawingView*/) {}
    virtual bool respondsToDrawingViewDidEnable() const { return false; }
    virtual void drawingViewWillDisable(const std::shared_ptr<ZKDrawingView>& /*drawingView*/) {}
    virtual bool respondsToDrawingViewWillDisable() const { return false; }
    // The drawing view is already gone: the argument is null.
    virtual void drawingViewDidDisable(const std::shared_ptr<ZKDrawingView>& /*drawingView*/) {}
    virtual bool respondsToDrawingViewDidDisable() const { return false; }
};
