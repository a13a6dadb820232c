#pragma once
// The media namespace of a media receiver: load a media item, play, pause, stop, seek, stream
// volume, status. Requests return their id, or kInvalidRequestID when they cannot be sent (no
// connection; no media session for the ones that act on the loaded item). Used on the main queue.

#include "platform/foundation/Error.h"
#include "platform/services/cast/CastChannel.h"
#include "platform/services/cast/MediaStatus.h"

#include <memory>
#include <optional>

namespace plat::cast {

class MediaControlChannel;

class MediaControlChannelDelegate {
public:
    virtual ~MediaControlChannelDelegate() = default;
    virtual void mediaControlChannelDidCompleteLoad(MediaControlChannel& /*channel*/, int64_t /*mediaSessionID*/) {}
    virtual void mediaControlChannelDidFailToLoad(MediaControlChannel& /*channel*/, const Error& /*error*/) {}
    virtual void mediaControlChannelDidUpdateStatus(MediaControlChannel& /*channel*/) {}
    virtual void mediaControlChannelDidUpdateMetadata(MediaControlChannel& /*channel*/) {}
    virtual void mediaControlChannelRequestDidFail(MediaControlChannel& /*channel*/, long /*requestID*/,
                                                   const Error& /*error*/) {}
};

enum class MediaResumeState { Unchanged, Play, Pause };

class MediaControlChannel : public CastChannel {
public:
    static constexpr long kInvalidRequestID = 0;

    explicit MediaControlChannel(std::weak_ptr<MediaControlChannelDelegate> delegate = {});

    long loadMedia(const MediaInformation& media, bool autoplay, double playPosition = 0.0);
    long play();
    long pause();
    long stop();
    long seekToTimeInterval(double position, MediaResumeState resumeState = MediaResumeState::Unchanged);
    long setStreamVolume(float level);
    long requestStatus();

    const std::optional<MediaStatus>& mediaStatus() const { return m_status; }
    // The last reported position moved on by the time since, while playing; within the duration.
    double approximateStreamPosition() const;

    void didReceiveTextMessage(const std::string& message) override;
    void didDisconnect() override;

private:
    long send(Value request);
    long sendToSession(const std::string& type, Value request = Value(Json::objectValue));
    void updateStatus(const Value& statusList, long requestID);
    void failed(long requestID, const std::string& reason);

    std::weak_ptr<MediaControlChannelDelegate> m_delegate;
    std::optional<MediaStatus> m_status;
    double m_statusTime = 0.0;
    long m_nextRequestID = 1;
    long m_loadRequestID = kInvalidRequestID;
};

}  // namespace plat::cast
