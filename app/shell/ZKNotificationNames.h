#pragma once
// The notifications the main screen observes or posts. Each name's text is its name, spelling
// included.

#include <string>

// Posted with no object when the receiver asks for the on-screen keyboard; the remote pad opens it.
inline const std::string kZKLumoraSettingViewControllerShowVirtualKeyboardNotification =
    "kZKLumoraSettingViewControllerShowVirtualKeyboardNotification";
// Posted by the drawable screens around their drawing view.
inline const std::string kZKNotificatoinDrawingViewWillAppear = "kZKNotificatoinDrawingViewWillAppear";
inline const std::string kZKNotificatoinDrawingViewWillDisppear = "kZKNotificatoinDrawingViewWillDisppear";
// Posted by the media player after a share to the social network.
inline const std::string kZKMediaPlayerViewControllerDidShareToFacebookNotification =
    "kZKMediaPlayerViewControllerDidShareToFacebookNotification";
// Observed by the main screen; nothing in the app posts it.
inline const std::string kLumora3rdAppLeaveNotification = "kLumora3rdAppLeaveNotification";
