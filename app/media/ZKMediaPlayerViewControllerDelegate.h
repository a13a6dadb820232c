#pragma once
// What the media player screen tells its creator: the user left (Done), and a Chromecast failed to
// load the item. The screen asks respondsTo...() before each call; a creator that does not
// implement the failure answers false there. Main thread.

class ZKMediaPlayerViewController;

class ZKMediaPlayerViewControllerDelegate {
public:
    virtual ~ZKMediaPlayerViewControllerDelegate() = default;

    virtual void mediaPlayerViewControllerDidEnd(ZKMediaPlayerViewController& player) = 0;
    virtual bool respondsToMediaPlayerViewControllerDidEnd() const { return true; }
    virtual void mediaPlayerWebVideoPlayDidFail(ZKMediaPlayerViewController& /*player*/) {}
    virtual bool respondsToMediaPlayerWebVideoPlayDidFail() const { return false; }
};
