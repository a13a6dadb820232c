#pragma once
// The picture, sound and media path of a transmitter. Every operation returns at once; results
// come through the callbacks, on the thread each transmitter names.

#include "app/sending/ZKDataTransmitterBlocks.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Value.h"

#include <optional>

class ZKDataTransmitterProtocol {
public:
    virtual ~ZKDataTransmitterProtocol() = default;

    // userInfo key "role": the host-control role.
    virtual void startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure, ZKTransmitterBlock disconnect,
                           const plat::Value& userInfo) = 0;
    virtual void cancelRequest() = 0;
    virtual void stopWifiDisplay() = 0;
    // One JPEG frame; a newer frame may replace one not yet sent.
    virtual void sendImageWithData(const plat::Data& data) = 0;
    virtual void sendPCMData(const plat::Data& data) = 0;
    virtual void setSplitControlWithScreenNumber(uint16_t screenNumber, uint16_t position,
                                                 ZKSplitControlSuccessBlock successBlock,
                                                 ZKTransmitterFailureBlock failure) = 0;
    virtual void registerSplitScreenPauseBlock(ZKTransmitterBlock block) = 0;
    virtual void registerSplitScreenResumeBlock(ZKTransmitterBlock block) = 0;
    virtual void sendTextMessage(const std::string& message) = 0;
    virtual void registerReceivingMessageBlock(ZKReceivingMessageBlock block) = 0;
    virtual void playMediaWithURL(const plat::URL& mediaURL, bool isVideo, const std::optional<plat::URL>& subtitleURL,
                                  ZKMediaURLBlock success, ZKMediaFailureBlock failure, ZKMediaTimeBlock totalTime,
                                  ZKMediaTimeBlock elapseTime, ZKMediaURLBlock end) = 0;
    virtual void stopPlayingMedia() = 0;
    virtual void pausePlayingMedia(ZKTransmitterBlock block) = 0;
    virtual void resumePlayingMedia(ZKTransmitterBlock block) = 0;
    // One step up or down; notify gets the new level, 0.0 to 1.0.
    virtual void setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) = 0;
    virtual void seekToTime(double seconds) = 0;
    virtual bool isWIFIDisplayOn() const = 0;
};
