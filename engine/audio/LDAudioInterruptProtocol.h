#pragma once
// Something whose sound can be muted and disabled as a whole: the sound engine, a sound source, an
// interrupt group. Disabling stops what plays; muting keeps it playing silently.

class LDAudioInterruptProtocol {
public:
    virtual ~LDAudioInterruptProtocol() = default;

    virtual bool mute() const = 0;
    virtual void setMute(bool mute) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
};
