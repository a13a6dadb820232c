#pragma once
// Play controls of one sound; each answers whether the audio library accepted the call.

class LDAudioTransportProtocol {
public:
    virtual ~LDAudioTransportProtocol() = default;

    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool rewind() = 0;
    virtual bool stop() = 0;
};
