/*
 * Turns raw touch events into down and up calls on a weakly held delegate, asking it first whether
 * it wants each one.
 */
#include "app/shell/ZKButtonReceiverView.h"

void ZKButtonReceiverView::touchesBegan(const plat::ui::Touches&, const plat::ui::Event&) {
    auto delegate = m_delegate.lock();
    if (delegate && delegate->respondsToButtonReceiverViewDidTouchDown()) {
        delegate->buttonReceiverViewDidTouchDown(*this);
    }
}

void ZKButtonReceiverView::touchesEnded(const plat::ui::Touches&, const plat::ui::Event&) {
    touchUp();
}

void ZKButtonReceiverView::touchesCancelled(const plat::ui::Touches&, const plat::ui::Event&) {
    touchUp();
}

// Shared by lift and cancel, so a delegate that started something on touch down also hears of an
// interrupted touch.
void ZKButtonReceiverView::touchUp() {
    auto delegate = m_delegate.lock();
    if (delegate && delegate->respondsToButtonReceiverViewDidTouchUp()) {
        delegate->buttonReceiverViewDidTouchUp(*this);
    }
}
