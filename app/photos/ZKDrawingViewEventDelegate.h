#pragma once
// Told by the drawing view when a stroke begins and ends, and around an undo or a clear.

class ZKDrawingView;

class ZKDrawingViewEventDelegate {
public:
    virtual ~ZKDrawingViewEventDelegate() = default;
    virtual void drawingViewDidStartDrawing(ZKDrawingView& drawingView) = 0;
    virtual void drawingViewDidEndDrawing(ZKDrawingView& drawingView) = 0;
};
