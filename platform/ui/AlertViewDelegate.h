#pragma once
// What an alert tells its delegate. A tap on a button sends clicked, then will-dismiss and
// did-dismiss; a dismissal by code sends only will-dismiss and did-dismiss.

namespace plat::ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;

    virtual void alertViewClickedButtonAtIndex(AlertView& /*alertView*/, long /*buttonIndex*/) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& /*alertView*/, long /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& /*alertView*/, long /*buttonIndex*/) {}
    // When the system cancels the alert; without it the cancel button is tapped instead.
    virtual bool respondsToAlertViewCancel() const { return false; }
    virtual void alertViewCancel(AlertView& /*alertView*/) {}
};

}  // namespace plat::ui
