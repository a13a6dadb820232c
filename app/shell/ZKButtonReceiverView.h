#pragma once
// A plain touch area that tells its delegate when a finger comes down on it and when the finger
// lifts or the touch is cancelled.

#include "platform/ui/View.h"

#include <memory>

class ZKButtonReceiverView;

class ZKButtonReceiverViewDelegate {
public:
    virtual ~ZKButtonReceiverViewDelegate() = default;
    virtual bool respondsToButtonReceiverViewDidTouchDown() const { return false; }
    virtual void buttonReceiverViewDidTouchDown(ZKButtonReceiverView&) {}
    virtual bool respondsToButtonReceiverViewDidTouchUp() const { return false; }
    virtual void buttonReceiverViewDidTouchUp(ZKButtonReceiverView&) {}
};

class ZKButtonReceiverView : public plat::ui::View {
public:
    using View::View;
    std::string className() const override { return "ZKButtonReceiverView"; }

    std::shared_ptr<ZKButtonReceiverViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKButtonReceiverViewDelegate> delegate) { m_delegate = std::move(delegate); }

    void touchesBegan(const plat::ui::Touches& touches, const plat::ui::Event& event) override;
    void touchesEnded(const plat::ui::Touches& touches, const plat::ui::Event& event) override;
    void touchesCancelled(const plat::ui::Touches& touches, const plat::ui::Event& event) override;

private:
    void touchUp();

    std::weak_ptr<ZKButtonReceiverViewDelegate> m_delegate;
};
