/*
 * Writes media commands as JSON with a growing request id and turns the replies into a cached
 * status and delegate calls. Commands on the loaded item need the session id from the last status,
 * so a load or status request has to be answered first. The id of the latest load is remembered,
 * which lets its outcome be told apart from other replies.
 */
#include "platform/services/cast/MediaControlChannel.h"

#include "platform/core/Clock.h"
#include "platform/services/cast/CastError.h"
#include "platform/services/cast/CastNamespaces.h"

#include <algorithm>

namespace plat::cast {

MediaControlChannel::MediaControlChannel(std::weak_ptr<MediaControlChannelDelegate> delegate)
    : CastChannel(kMediaNamespace), m_delegate(std::move(delegate)) {}

// The id advances only after a successful send, so a request that could not go out uses none up.
// Counting starts at 1, which keeps 0 free for kInvalidRequestID.
long MediaControlChannel::send(Value request) {
    long requestID = m_nextRequestID;
    request["requestId"] = Json::Int64(requestID);
    if (!sendTextMessage(writeJson(request))) {
        return kInvalidRequestID;
    }
    ++m_nextRequestID;
    return requestID;
}

long MediaControlChannel::sendToSession(const std::string& type, Value request) {
    if (!m_status) {
        return kInvalidRequestID;
    }
    request["type"] = type;
    request["mediaSessionId"] = Json::Int64(m_status->mediaSessionID);
    return send(std::move(request));
}

long MediaControlChannel::loadMedia(const MediaInformation& media, bool autoplay, double playPosition) {
    Value request(Json::objectValue);
    request["type"] = "LOAD";
    request["media"] = media.toJson();
    request["autoplay"] = autoplay;
    request["currentTime"] = playPosition;
    long requestID = send(std::move(request));
    // A newer load takes the place of an earlier one: a failure of the earlier one is then
    // reported as an ordinary failed request.
    if (requestID != kInvalidRequestID) {
        m_loadRequestID = requestID;
    }
    return requestID;
}

long MediaControlChannel::play() {
    return sendToSession("PLAY");
}

long MediaControlChannel::pause() {
    return sendToSession("PAUSE");
}

long MediaControlChannel::stop() {
    return sendToSession("STOP");
}

long MediaControlChannel::seekToTimeInterval(double position, MediaResumeState resumeState) {
    Value request(Json::objectValue);
    request["currentTime"] = position;
    // For Unchanged the member is left out altogether.
    if (resumeState == MediaResumeState::Play) {
        request["resumeState"] = "PLAYBACK_START";
    } else if (resumeState == MediaResumeState::Pause) {
        request["resumeState"] = "PLAYBACK_PAUSE";
    }
    return sendToSession("SEEK", std::move(request));
}

long MediaControlChannel::setStreamVolume(float level) {
    Value request(Json::objectValue);
    // A level of 1.5 is sent as 1.0, and -0.2 as 0.0.
    request["volume"]["level"] = std::clamp(double(level), 0.0, 1.0);
    return sendToSession("SET_VOLUME", std::move(request));
}

long MediaControlChannel::requestStatus() {
    Value request(Json::objectValue);
    request["type"] = "GET_STATUS";
    return send(std::move(request));
}

double MediaControlChannel::approximateStreamPosition() const {
    if (!m_status) {
        return 0.0;
    }
    double position = m_status->streamPosition;
    if (m_status->playerState == MediaPlayerState::Playing) {
        // With a reported position of 10 s, a rate of 1.5 and 4 s since the status, this gives 16;
        // a duration of 15 caps it at 15 below. A duration of 0 sets no cap.
        position += (Clock::now() - m_statusTime) * m_status->playbackRate;
    }
    double duration = m_status->mediaInformation.streamDuration;
    return duration > 0 ? std::min(position, duration) : position;
}

void MediaControlChannel::didReceiveTextMessage(const std::string& message) {
    auto json = parseJson(message, true);
    // The object check must come before the lookup, as JsonCpp allows a string key only on an
    // object or null.
    if (!json || !json->isObject() || !(*json)["type"].isString()) {
        return;
    }
    const Value& reply = *json;
    std::string type = reply["type"].asString();
    // A message without a request id gets kInvalidRequestID and so matches no load.
    long requestID = reply["requestId"].isIntegral() ? long(reply["requestId"].asInt64()) : kInvalidRequestID;
    if (type == "MEDIA_STATUS") {
        updateStatus(reply["status"], requestID);
    } else if (type == "LOAD_FAILED" || type == "LOAD_CANCELLED" || type == "INVALID_PLAYER_STATE" ||
               type == "INVALID_REQUEST") {
        failed(requestID, type);
    }
}

// The new status is stored before any delegate call, so the delegate reads current values from
// mediaStatus(). An empty list clears the status, which ends the session for later commands.
void MediaControlChannel::updateStatus(const Value& statusList, long requestID) {
    auto delegate = m_delegate.lock();
    std::optional<MediaStatus> status;
    if (statusList.isArray() && !statusList.empty()) {
        // Only the first entry is used. The old status goes along because a reply may leave out
        // the media description.
        status = MediaStatus::fromJson(statusList[0], m_status);
    }
    // Must be worked out before m_status is overwritten. No status counts as empty metadata, so
    // gaining or losing a titled item is a change.
    bool metadataChanged = (status ? status->mediaInformation.metadata : MediaMetadata()) !=
                           (m_status ? m_status->mediaInformation.metadata : MediaMetadata());
    m_status = status;
    m_statusTime = Clock::now();
    // The first test matters: with no load pending both ids are 0, and an unprompted status would
    // otherwise pass for a load's answer.
    if (requestID != kInvalidRequestID && requestID == m_loadRequestID) {
        m_loadRequestID = kInvalidRequestID;
        if (delegate && m_status) {
            delegate->mediaControlChannelDidCompleteLoad(*this, m_status->mediaSessionID);
        }
    }
    if (delegate) {
        delegate->mediaControlChannelDidUpdateStatus(*this);
        if (metadataChanged) {
            delegate->mediaControlChannelDidUpdateMetadata(*this);
        }
    }
}

void MediaControlChannel::failed(long requestID, const std::string& reason) {
    auto delegate = m_delegate.lock();
    // A failed load is reported once, as a load failure, whichever of the four error types came;
    // the return keeps it from also being reported as a failed request.
    if (requestID != kInvalidRequestID && requestID == m_loadRequestID) {
        m_loadRequestID = kInvalidRequestID;
        if (delegate) {
            delegate->mediaControlChannelDidFailToLoad(*this, castError(CastErrorCode::MediaLoadFailed, reason));
        }
        return;
    }
    if (delegate) {
        delegate->mediaControlChannelRequestDidFail(*this, requestID, castError(CastErrorCode::InvalidRequest, reason));
    }
}

// The session belongs to the closed connection, so commands on it are refused until a new status
// arrives. The request counter runs on, so ids are not reused.
void MediaControlChannel::didDisconnect() {
    m_status.reset();
    m_loadRequestID = kInvalidRequestID;
}

}  // namespace plat::cast
