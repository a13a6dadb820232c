// The display side of the dongle transmitter: opening and ending the picture path through one
// projector sender, pictures, sound, split screen, and media the receiver plays itself.

#include "app/receivers/SilentPeer.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKProjectorDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/sending/ZKDPFImageSender.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/http/HttpClient.h"

#include <cmath>
#include <limits>

namespace {

// Uploads use this stem with the subtitle's own extension, so "movie.srt" goes to the device as
// "lumosubtitle.srt" and the original file name is not sent.
const std::string kSubtitleFileName = "lumosubtitle";
const std::string kSubtitleField = "fileName";
constexpr float kReportedVolume = 0.5f;

// Only kConnectError carries a text. Any other code, such as the kConnectTimeoutError of
// failDisplayStart, leaves the description empty, so callers must tell errors apart by code.
plat::Error displayError(long code) {
    std::string description;
    if (code == ZKGenericDeviceDataTransmitter::kConnectError) {
        description = plat::localized("Fail to connect to remote device.");
    }
    return {kZKGenericDeviceDataTransmitterErrorDomain, code, description, {}};
}

uint32_t wholeSeconds(double seconds) {
    constexpr double kLargest = std::numeric_limits<uint32_t>::max();
    // Not a number compares false with everything, so the test is negated: "seconds <= 0" would
    // let it through to the cast.
    if (!(seconds > 0)) {
        return 0;  // negative, and not a number
    }
    // The limit is tested before the cast because converting a double that does not fit a uint32_t
    // is undefined. 61.9 gives 61, 0.4 gives 0 and 5e9 gives 4294967295.
    return seconds >= kLargest ? std::numeric_limits<uint32_t>::max() : uint32_t(std::trunc(seconds));
}

}  // namespace

// The copy of the pointer keeps the sender alive through the caller's next call, even if
// stopWifiDisplay lets it go meanwhile.
std::shared_ptr<ZKDPFImageSender> ZKGenericDeviceDataTransmitter::sender() const {
    return onQueue([this] { return m_sender; });
}

// Guards the sender's reports: one from a sender since replaced or let go is ignored. A null
// sender is not current even while m_sender is null too.
bool ZKGenericDeviceDataTransmitter::isCurrentSender(const std::shared_ptr<ZKDPFImageSender>& sender) const {
    return onQueue([&] { return sender && sender == m_sender; });
}

bool ZKGenericDeviceDataTransmitter::isWIFIDisplayOn() const {
    // The flag and the sender are read in one queue step so that they belong together; the sender
    // itself is asked after it.
    const auto current = onQueue([this] { return m_projectorConnected ? m_sender : nullptr; });
    return current && current->connectedProjector();
}

// Opening and ending the display

void ZKGenericDeviceDataTransmitter::startWifi(ZKTransmitterBlock success, ZKTransmitterFailureBlock failure,
                                               ZKTransmitterBlock disconnect, const plat::Value& userInfo) {
    // A display that is already on answers with success at once. The failure and disconnect blocks
    // of this call are then not stored, and those of the earlier start stay in place.
    if (isWIFIDisplayOn()) {
        if (success) {
            success();
        }
        return;
    }
    // The blocks are stored before the host is asked or a projector looked for, since either can
    // lead to an answer that needs them.
    later([this, success = std::move(success), failure = std::move(failure), disconnect = std::move(disconnect)] {
        m_connectionSuccessBlock = success;
        m_connectionFailureBlock = failure;
        m_afterDisconnectBlock = disconnect;
        // The new number retires the checks of an earlier start: they carry the old one and give
        // up at their next turn in checkForProjector.
        ++m_displayStart;
    });
    const plat::Value* role = userInfo.isObject() ? plat::findMember(userInfo, "role") : nullptr;
    // With a role the host is asked first, and its answer leads to adaptToDPFSender. A role that
    // is not a string counts as none, and the projector is looked for directly.
    if (role && role->isString()) {
        askHost(role->asString());
    } else {
        adaptToDPFSender();
    }
}

void ZKGenericDeviceDataTransmitter::adaptToDPFSender() {
    std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
    if (!plat::RunLoop::isMainThread()) {
        // The host's answer comes on the channel's queue; the sender is made and followed on main.
        plat::DispatchQueue::main().async([weak] {
            if (const auto transmitter = weak.lock()) {
                transmitter->adaptToDPFSender();
            }
        });
        return;
    }
    uint64_t start = 0;
    // Read only once on main, so the checks belong to whichever start is the latest by then.
    onQueue([&] { start = m_displayStart; });
    checkForProjector(start, 0);
}

// Polls for the projector, one look per call, with kProjectorWaitPause between looks. The count
// starts at 0 and the limit is tested after a look, so a limit of 3 would mean four looks and
// three pauses before the start fails.
void ZKGenericDeviceDataTransmitter::checkForProjector(uint64_t start, int pauses) {
    if (onQueue([&] { return start != m_displayStart; })) {
        return;  // stopped, or started again
    }
    // No device, a device of another kind and a device without a projector are all treated alike:
    // the check waits and looks again.
    const auto device = std::dynamic_pointer_cast<ZKGenericDevice>(connectedDevice());
    const auto projector = device ? device->projector() : nullptr;
    if (!projector) {
        if (pauses >= kProjectorWaitPauses) {
            failDisplayStart();
            return;
        }
        std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
        // Only a weak pointer waits in the queue, so a pending check does not keep the transmitter
        // alive.
        plat::DispatchQueue::main().after(kProjectorWaitPause, [weak, start, pauses] {
            if (const auto transmitter = weak.lock()) {
                transmitter->checkForProjector(start, pauses + 1);
            }
        });
        return;
    }
    std::shared_ptr<ZKDPFImageSender> created;
    // The test and the creation share one queue step, so two starts cannot both make a sender.
    // `created` stays null when there was one already.
    onQueue([&] {
        if (!m_sender) {
            m_sender = ZKDPFImageSender::create(m_projectorPort);
            // Stays false until projectConnectStatus reports the connection, so isWIFIDisplayOn
            // does not take a sender that is still connecting for an open display.
            m_projectorConnected = false;
            created = m_sender;
        }
    });
    if (!created) {
        // Another start is still connecting; nothing changes while the check repeats.
        failDisplayStart();
        return;
    }
    const auto transmitter = self();
    // Both delegates are set before connecting, so that no report of the new connection is missed.
    created->setApplicationDelegate(std::weak_ptr<ZKDPFImageSenderApplicationDelegate>(transmitter));
    created->setMediaStreamingDelegate(std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate>(transmitter));
    created->connectToProjector(projector);
}

// Gives up a start. All three blocks leave their members in one queue step, so a later report
// finds none of them to call; the failure block is called after that step.
void ZKGenericDeviceDataTransmitter::failDisplayStart() {
    ZKTransmitterFailureBlock failure;
    onQueue([&] {
        failure = std::exchange(m_connectionFailureBlock, nullptr);
        m_connectionSuccessBlock = nullptr;
        m_afterDisconnectBlock = nullptr;
    });
    if (failure) {
        failure(displayError(kConnectTimeoutError));
    }
}

// Ends the display from this side. The sender is moved out of m_sender first, which makes
// isCurrentSender refuse anything it still reports.
void ZKGenericDeviceDataTransmitter::stopWifiDisplay() {
    std::shared_ptr<ZKDPFImageSender> sender;
    onQueue([&] {
        // Raised even when there is no sender, because a start may still be waiting in
        // checkForProjector.
        ++m_displayStart;
        sender = std::move(m_sender);
    });
    if (sender) {
        // The delegates go before the streaming and the connection are ended, so that these two
        // calls are not reported back here as if the projector had ended them.
        sender->setApplicationDelegate({});
        sender->setMediaStreamingDelegate({});
        sender->stopMediaStreaming();
        sender->disconnect();
    }
    // m_sender is already empty here, but the callbacks still have to be cleared and the caller
    // told.
    endDisplay();
}

// The common end of stopWifiDisplay and projectorDidDisconnect. The disconnect block given to
// startWifi runs last, so a start made from within it does not meet the old sender in
// checkForProjector.
void ZKGenericDeviceDataTransmitter::endDisplay() {
    clearCallbacks();
    {
        // The sender is let go outside the queue, before the caller hears.
        const auto ended = onQueue([this] {
            m_projectorConnected = false;
            return std::exchange(m_sender, nullptr);
        });
    }
    runOnce(m_afterDisconnectBlock);
}

// The sender's reports

void ZKGenericDeviceDataTransmitter::projectConnectStatus(bool status,
                                                          const std::shared_ptr<ZKDPFImageSender>& object) {
    // A connection alone is not yet success for startWifi: its success block waits until
    // projectorRequest reports a granted screen.
    if (!status || !isCurrentSender(object)) {
        return;
    }
    later([this] { m_projectorConnected = true; });
    const auto projector = object->connectedProjector();
    // A projector of protocol version "1" is not asked for a screen here; with any other version
    // the request is what brings the answer to projectorRequest.
    if (projector && projector->protocolVersion() != "1") {
        object->requestForAutoScreenAssign();
    }
}

// One answer serves two askers, a display start waiting for its first screen and a
// setSplitControlWithScreenNumber call. The blocks stored at that moment decide who hears of it.
void ZKGenericDeviceDataTransmitter::projectorRequest(const ZKPicoRequest& request, bool status,
                                                      const std::shared_ptr<ZKDPFImageSender>& fromObject) {
    if (!isCurrentSender(fromObject)) {
        return;
    }
    if (status) {
        // Number and position are stored before any block runs, because the split block is given
        // the values read back from them.
        setScreenNumber(uint64_t(request.splitNumber()));
        setScreenPosition(uint64_t(request.splitPosition()));
        runOnce(m_connectionSuccessBlock);
        if (const auto split = takeBlockAndDrop(m_setSplitControlSuccessBlock, m_setSplitControlfailureBlock)) {
            split(screenNumber(), screenPosition());
        }
        return;
    }
    // A refusal reaches a waiting start as kConnectError, while a waiting split change gets no
    // error value: for it, the call itself is the news.
    if (const auto startFailure = takeBlockAndDrop(m_connectionFailureBlock, m_connectionSuccessBlock)) {
        startFailure(displayError(kConnectError));
    }
    runOnce(m_setSplitControlfailureBlock, std::nullopt);
}

void ZKGenericDeviceDataTransmitter::projectorDidNotifyToStop(const std::shared_ptr<ZKDPFImageSender>& sender) {
    if (isCurrentSender(sender)) {
        // Copied, not taken: the projector may pause and resume many times, and the block must
        // still be there for the next time.
        if (const auto pause = copyBlock(m_splitScreenPauseBlock)) {
            pause();
        }
    }
}

void ZKGenericDeviceDataTransmitter::projectorDidNotifyToStart(const std::shared_ptr<ZKDPFImageSender>& sender) {
    if (isCurrentSender(sender)) {
        if (const auto resume = copyBlock(m_splitScreenResumeBlock)) {
            resume();
        }
    }
}

void ZKGenericDeviceDataTransmitter::projectorDidNotifyToDisconnect(const std::shared_ptr<ZKDPFImageSender>& sender) {
    if (isCurrentSender(sender)) {
        // The projector's wish to disconnect takes the same path as a local stop, so the
        // disconnect block of startWifi runs here too.
        stopWifiDisplay();
    }
}

void ZKGenericDeviceDataTransmitter::projectorDidDisconnect(const std::shared_ptr<ZKDPFImageSender>& sender,
                                                            const std::optional<plat::Error>& error) {
    if (!isCurrentSender(sender)) {
        return;
    }
    // The connection is gone already, so the sender is only let go, not told to disconnect. This
    // comes before the host message so that whoever handles that message finds the display ended.
    endDisplay();
    // A receiver gone silent is gone as one that closed its control channel: the control channel
    // may stay quiet for longer, and the person is told now.
    if (SilentPeer::endedBySilence(error)) {
        if (const auto host = remoteHost()) {
            didReceiveMessage(kZKRemoteHostMessageTCPDisconnected, host);
        }
    }
}

// Pictures, sound and split screen

void ZKGenericDeviceDataTransmitter::sendImageWithData(const plat::Data& data) {
    // Without a display the picture is dropped silently.
    if (const auto current = sender()) {
        current->sendImageWithData(data);
    }
}

std::function<void(const plat::Data& jpeg)> ZKGenericDeviceDataTransmitter::picturesAheadSink() {
    // The sink is bound to the sender of this moment and skips the queue for each picture. Once
    // that sender is gone its pictures are dropped, and a later sender is not reached, so a new
    // display needs a new sink.
    return [current = std::weak_ptr(sender())](const plat::Data& jpeg) {
        if (const auto bound = current.lock()) {
            bound->sendImageWithData(jpeg);
        }
    };
}

void ZKGenericDeviceDataTransmitter::whenReadyForImage(ZKTransmitterBlock ready) {
    if (const auto current = sender()) {
        current->whenReadyForImage(std::move(ready));
    } else {
        // With no display there is nothing to wait for, so the block runs at once on the caller's
        // thread and a caller pacing its pictures is not held up. It is called untested and so
        // must be set.
        ready();
    }
}

void ZKGenericDeviceDataTransmitter::sendPCMData(const plat::Data& data) {
    if (const auto current = sender()) {
        current->sendPCMData(data);
    }
}

void ZKGenericDeviceDataTransmitter::setSplitControlWithScreenNumber(uint16_t screenNumber, uint16_t position,
                                                                     ZKSplitControlSuccessBlock successBlock,
                                                                     ZKTransmitterFailureBlock failure) {
    // Stored before the request goes out, since projectorRequest looks for the blocks when the
    // answer comes. Only one pair is kept: a second call replaces the blocks of the first.
    later([this, successBlock = std::move(successBlock), failure = std::move(failure)] {
        m_setSplitControlSuccessBlock = successBlock;
        m_setSplitControlfailureBlock = failure;
    });
    if (const auto current = sender()) {
        current->requestForNewSplit(int64_t(screenNumber), int64_t(position));
    }
}

void ZKGenericDeviceDataTransmitter::registerSplitScreenPauseBlock(ZKTransmitterBlock block) {
    storeBlock(m_splitScreenPauseBlock, std::move(block));
}

void ZKGenericDeviceDataTransmitter::registerSplitScreenResumeBlock(ZKTransmitterBlock block) {
    storeBlock(m_splitScreenResumeBlock, std::move(block));
}

// Media

void ZKGenericDeviceDataTransmitter::playMediaWithURL(const plat::URL& mediaURL, bool isVideo,
                                                      const std::optional<plat::URL>& subtitleURL,
                                                      ZKMediaURLBlock success, ZKMediaFailureBlock failure,
                                                      ZKMediaTimeBlock totalTime, ZKMediaTimeBlock elapseTime,
                                                      ZKMediaURLBlock end) {
    uint64_t item = 0;
    // The blocks and the item number change in one queue step. The number retires what an earlier
    // item left pending: if item 1 is still uploading its subtitle when item 2 starts, the end of
    // that upload finds m_mediaItem at 2 and asks for no stream.
    onQueue([&] {
        assignMediaBlocks(mediaURL, std::move(success), std::move(failure), std::move(totalTime), std::move(elapseTime),
                          std::move(end));
        item = ++m_mediaItem;
    });
    // The subtitle has to reach the device before the stream is asked for, so uploadSubtitle makes
    // that request itself. For sound a subtitle is ignored.
    if (isVideo && subtitleURL) {
        uploadSubtitle(item, *subtitleURL);
    } else {
        requestMediaStreaming(item, isVideo);
    }
}

// The request to the sender names no media; the address is read through mediaLocation, which needs
// m_mediaURL to be set.
void ZKGenericDeviceDataTransmitter::requestMediaStreaming(uint64_t item, bool isVideo) {
    // None when the item was replaced, or the display ended meanwhile.
    const auto current = onQueue([&] { return item != m_mediaItem || !m_mediaURL ? nullptr : m_sender; });
    if (!current) {
        return;
    }
    if (isVideo) {
        current->requestForMediaStreaming();
    } else {
        current->requestForAudioStreaming();
    }
}

// Posts the subtitle to the web server of the device and then asks for the stream. A missing
// address, a URL that is no file and an unreadable file skip the upload but not the stream.
void ZKGenericDeviceDataTransmitter::uploadSubtitle(uint64_t item, const plat::URL& subtitleURL) {
    const auto device = connectedDevice();
    const auto address = device ? device->ipAddress() : std::nullopt;
    const auto bytes = subtitleURL.isFileURL() ? plat::files::readFile(subtitleURL.path()) : std::nullopt;
    if (!address || !bytes) {
        plat::log("ZKGenericDeviceDataTransmitter: subtitle not uploaded; the stream starts without it");
        requestMediaStreaming(item, true);
        return;
    }
    // An IPv6 address must stand in brackets inside a URL, or its colons would be read as the
    // start of the port.
    const std::string host = address->find(':') != std::string::npos ? "[" + *address + "]" : *address;
    const std::string port = m_webPort == kDefaultWebPort ? "" : ":" + std::to_string(m_webPort);
    plat::http::MultipartPart part;
    part.name = kSubtitleField;
    part.fileName = kSubtitleFileName + "." + subtitleURL.pathExtension();
    part.mimeType = "text/plain";
    part.bytes = *bytes;
    auto request =
        plat::http::HttpClientRequest::postMultipart("http://" + host + port + "/cgi-bin/upload.cgi", {part});
    request.acceptContentType("text/html");
    request.acceptContentType("text/plain");
    // The answer may come after the transmitter is gone, or after another item began; the weak
    // pointer covers the first case and the item number the second.
    std::weak_ptr<ZKGenericDeviceDataTransmitter> weak = self();
    // Whatever the answer, the stream is asked for next.
    plat::http::HttpClient::send(std::move(request), [weak, item](const plat::http::HttpResult&) {
        if (const auto transmitter = weak.lock()) {
            transmitter->requestMediaStreaming(item, true);
        }
    });
}

void ZKGenericDeviceDataTransmitter::stopPlayingMedia() {
    if (const auto current = sender()) {
        current->stopMediaStreaming();
    }
    // The end block is called from here without waiting for a report from the sender, and also
    // when there is no sender.
    const auto [end, url] = takeMediaBlock(m_mediaStreamingEndBlock);
    if (end && url) {
        end(*url);
    }
}

void ZKGenericDeviceDataTransmitter::pausePlayingMedia(ZKTransmitterBlock block) {
    if (const auto current = sender()) {
        current->pauseMediaStreaming();
    }
    storeBlock(m_pauseBlock, std::move(block));
}

void ZKGenericDeviceDataTransmitter::resumePlayingMedia(ZKTransmitterBlock block) {
    if (const auto current = sender()) {
        current->resumeMediaStreaming();
    }
    storeBlock(m_resumeBlock, std::move(block));
}

void ZKGenericDeviceDataTransmitter::setVolumeUp(bool up, ZKVolumeChangedBlock notifyBlock) {
    if (const auto current = sender()) {
        if (up) {
            current->volumnUp();
        } else {
            current->volumnDown();
        }
    }
    storeBlock(m_volumeChangedBlock, std::move(notifyBlock));
    if (const auto notify = copyBlock(m_volumeChangedBlock)) {
        notify(kReportedVolume);
    }
}

void ZKGenericDeviceDataTransmitter::seekToTime(double seconds) {
    if (const auto current = sender()) {
        current->seekToTime(wholeSeconds(seconds));
    }
}

// The sender's media reports

std::optional<std::string> ZKGenericDeviceDataTransmitter::mediaLocation() {
    const auto mediaURL = copyBlock(m_mediaURL);
    ZK_ASSERT(mediaURL, "ZKGenericDeviceDataTransmitter::mediaLocation, _mediaURL should not be nil");
    return mediaURL->isFileURL() ? mediaURL->path() : mediaURL->absoluteString();
}

void ZKGenericDeviceDataTransmitter::projectorDidAcceptMediaStreaming() {
    const auto [success, url] = takeMediaBlock(m_mediaStreamingSuccessBlock);
    if (success && url) {
        success(*url);
    }
}

void ZKGenericDeviceDataTransmitter::projectorDidRejectMediaStreaming() {
    const auto [failure, url] = takeMediaBlock(m_mediaStreamingFailureBlock);
    if (failure && url) {
        // A rejection comes without a reason, so the block gets no error.
        failure(std::nullopt, *url);
    }
}

// Closes an item in one of two ways. A failure block still stored is taken and given the error,
// and the end block stays where it is; otherwise the end block is taken and called, and the error
// is not passed on.
void ZKGenericDeviceDataTransmitter::projectorDidEndMediaStreamingWithError(const std::optional<plat::Error>& error) {
    ZKMediaFailureBlock failure;
    ZKMediaURLBlock end;
    std::optional<plat::URL> url;
    onQueue([&] {
        failure = std::exchange(m_mediaStreamingFailureBlock, nullptr);
        if (!failure) {
            end = std::exchange(m_mediaStreamingEndBlock, nullptr);
        }
        // Dropped in the same step, so that a late time report finds no block to call.
        m_totalTimeBlock = nullptr;
        m_elapseTimeBlock = nullptr;
        url = m_mediaURL;
    });
    if (!url) {
        return;
    }
    if (failure) {
        failure(error, *url);
    } else if (end) {
        end(*url);
    }
}

void ZKGenericDeviceDataTransmitter::mediaStreamingTotalTime(uint32_t time) {
    // Times are reported repeatedly, so the block is copied and stays stored.
    if (const auto total = copyBlock(m_totalTimeBlock)) {
        total(int64_t(time));
    }
}

void ZKGenericDeviceDataTransmitter::mediaStreamingElapseTime(uint32_t time) {
    if (const auto elapse = copyBlock(m_elapseTimeBlock)) {
        elapse(int64_t(time));
    }
}
