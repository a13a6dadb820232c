#pragma once
// The player screen as the playlist core sees it: its controls (ZKMediaPlayerCorePlayerComponent)
// and its time display (ZKMediaPlayerCoreElapseTimeDelegate). Calls arrive on the main thread.
// The optional members answer respondsTo...() when implemented.

#include "platform/foundation/Error.h"
#include "platform/ui/IndexPath.h"

#include <cstdint>

class ZKMediaPlayerCorePlayerComponent {
public:
    virtual ~ZKMediaPlayerCorePlayerComponent() = default;
    virtual void setCurrentPlayingHightlightedAtIndex(const plat::ui::IndexPath& indexPath) = 0;
    virtual void setPlayButton(bool playing) = 0;
    virtual void enablePlayerComponents() = 0;
    virtual void disablePlayerComponents() = 0;
    virtual void showPlayerCoreError(const plat::Error& /*error*/) {}
    virtual bool respondsToShowPlayerCoreError() const { return false; }
    virtual void playlistDidEnd() {}
    virtual bool respondsToPlaylistDidEnd() const { return false; }
};

class ZKMediaPlayerCoreElapseTimeDelegate {
public:
    virtual ~ZKMediaPlayerCoreElapseTimeDelegate() = default;
    virtual void totalTime(int64_t seconds) = 0;
    virtual void elapseTime(int64_t seconds) = 0;
};

// One object implementing both.
class ZKMediaPlayerCoreDelegate : public ZKMediaPlayerCorePlayerComponent,
                                  public ZKMediaPlayerCoreElapseTimeDelegate {};
