// The media-streaming half of the projector sender: starting a stream of a file or a network
// address, answering the receiver's questions and feeding it file blocks, and ending the stream.

#include "app/receivers/ZKStringUtility.h"
#include "app/sending/ZKDPFImageSender.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "app/sending/ZKMediaStreamingFileDataSource.h"
#include "app/sending/ZKMediaStreamingHTTPDataSource.h"
#include "app/sending/ZKPicoMediaStreamingCommand.h"
#include "app/sending/ZKPicoMediaStreamingDataBlock.h"
#include "platform/foundation/Log.h"

#include <tuple>
#include <utility>

namespace {

using Command = ZKPicoMediaStreamingCommand;
using Operation = ZKPicoMediaOperation;

bool hasAnyPrefix(const std::string& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes) {
        if (text.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ZKDPFImageSender::requestForMediaStreaming() {
    requestStreaming(false);
}

void ZKDPFImageSender::requestForAudioStreaming() {
    requestStreaming(true);
}

// Picks the source by the form of the delegate's location. A network address is only recorded,
// since the receiver fetches it itself; a local path gets a file source that later read requests
// are served from. In both cases the source is in place before the start command is handed over,
// so the receiver's follow-up questions about address, length or data find it. With no delegate or
// no location nothing is changed or sent.
void ZKDPFImageSender::requestStreaming(bool audioOnly) {
    // The strong reference is held to the end of the method. A location can only have come from a
    // live delegate, so the later calls through the pointer need no further null check.
    auto delegate = mediaStreamingDelegate().lock();
    const std::optional<std::string> location = delegate ? delegate->mediaLocation() : std::nullopt;
    if (!location) {
        plat::log("ZKDPFImageSender: no media location; nothing to stream");
        return;
    }
    const bool network = audioOnly ? hasAnyPrefix(*location, {"http://", "https://"})
                                   : hasAnyPrefix(*location, {"http://", "https://", "rtsp://", "mms://"});
    if (network) {
        std::string userAgent = ZKMediaStreamingHTTPDataSource::kDefaultUserAgent;
        if (delegate->respondsToHttpUserAgentString()) {
            if (auto agent = delegate->httpUserAgentString()) {
                userAgent = *agent;
            }
        }
        auto source = ZKMediaStreamingHTTPDataSource::create(*location, userAgent);
        // The one replaced goes off the queue.
        auto replaced = m_owner.run([&] { return std::exchange(m_httpDataSource, std::move(source)); });
        // The previous source may be destroyed at this point, which is why the swap hands it out
        // of the owner's block: its destructor then runs on the calling thread and does not hold
        // up the sender's queue.
        replaced.reset();
        sendPicoCommand(Command::startHTTPMeidaStreamingCommand());
        return;
    }
    // The file being replaced is read no more: its run ends and its file closes first.
    endFileSource(m_owner.run([this] { return std::move(m_fileDataSource); }));
    // The source gets a weak reference back to the sender. The sender holds the source strongly,
    // so a strong one here would let the two keep each other alive.
    auto source = ZKMediaStreamingFileDataSource::create(*location, weak_from_this());
    endFileSource(m_owner.run([&] {
        return std::exchange(m_fileDataSource, std::move(source));
    }));  // one that a request at the same time put there
    // An audio request skips the movie test altogether, so for it the start command depends on the
    // audio test alone; a media request tries movie first and audio second.
    if (!audioOnly && ZKStringUtility::isMovieFile(*location)) {
        sendPicoCommand(Command::startMediaStreamingCommand());
    } else if (ZKStringUtility::isAudioFile(*location)) {
        sendPicoCommand(Command::startAudioStreamingCommand());
    }
}

void ZKDPFImageSender::stopMediaStreaming() {
    // The stream is taken out first, so only one caller ends it.
    auto [file, http, delegate] = m_owner.run([this] {
        return std::tuple(std::move(m_fileDataSource), std::move(m_httpDataSource), m_mediaStreamingDelegate);
    });
    if (!file && !http) {
        return;
    }
    sendPicoCommand(Command::stopMediaStreamingCommand());
    // The read run has to be over before endStream closes the file, the same order that
    // endFileSource keeps.
    endReadRun(file);
    endStream(file, delegate);
}

void ZKDPFImageSender::endStream(const std::shared_ptr<ZKMediaStreamingFileDataSource>& file,
                                 const std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate>& delegate) {
    // A network stream has no file to close here; its delegate is still told that the stream
    // ended.
    if (file) {
        file->stopMediaStreaming();
    }
    tellMediaStreamingDelegate(delegate, [error = ZKMediaStreamingError::userCanceledError()](auto& target) {
        target.projectorDidEndMediaStreamingWithError(error);
    });
}

void ZKDPFImageSender::seekToTime(uint32_t time) {
    Command seek;
    seek.setFileOperation(int64_t(Operation::AV_PLAYER_SEEKPLAY));
    seek.setDataType(int64_t(ZKPicoMediaType::AV_TYPE_INT32));
    // The declared size matches the payload: one 32-bit value, 4 bytes.
    seek.setDataSize(4);
    seek.setAdditionalData(time);
    sendPicoCommand(seek);
}

void ZKDPFImageSender::pauseMediaStreaming() {
    sendPicoCommand(Command::pauseMediaStreamingCommand());
}

void ZKDPFImageSender::resumeMediaStreaming() {
    sendPicoCommand(Command::resumeMediaStreamingCommand());
}

void ZKDPFImageSender::volumnUp() {
    sendPicoCommand(Command::volumeUpMediaStreamingCommand());
}

void ZKDPFImageSender::volumnDown() {
    sendPicoCommand(Command::volumeDownMediaStreamingCommand());
}

void ZKDPFImageSender::sendEOFMeidaStreamingCommand() {
    sendPicoCommand(Command::eofMediaStreamingCommand());
}

void ZKDPFImageSender::sendMediaStreamingData(plat::Data data) {
    // Blocks the calling thread. The semaphore starts at 1, so the first block takes the count to
    // 0 and passes at once; the second waits here until that write completes or endReadRun
    // signals.
    m_socketSemaphore.wait();
    ZKPicoMediaStreamingDataBlock block;
    block.setCarryData(std::move(data));
    sendPicoCommand(block);
}

void ZKDPFImageSender::startReadFileWithPosition(uint64_t position) {
    // The answer is handed over before the source starts reading. Commands are written in the
    // order they are handed over, so the receiver sees the position before the first block that
    // belongs to it.
    sendPicoCommand(Command::readMediaStreamingCommand(position));
    if (auto source = fileDataSource()) {
        source->startReadFileWithPosition(position);
    } else {
        // Without a file source no data can follow, so the answer is closed with an end-of-file
        // command.
        sendEOFMeidaStreamingCommand();
    }
}

void ZKDPFImageSender::stopReadingFileAndWait() {
    endReadRun(fileDataSource());
}

// The order matters: first the source is told to stop, then the semaphore is signalled, and only
// then is the end of the run awaited. A read step may be blocked in sendMediaStreamingData;
// waiting before the signal could leave both sides waiting for each other.
void ZKDPFImageSender::endReadRun(const std::shared_ptr<ZKMediaStreamingFileDataSource>& source) {
    if (source) {
        source->stopReadingFile();
    }
    m_socketSemaphore.signal();  // a step waiting to send its block can finish
    if (source) {
        source->waitUntilStopReading();
    }
}

void ZKDPFImageSender::endFileSource(const std::shared_ptr<ZKMediaStreamingFileDataSource>& source) {
    // A null source is skipped without touching the semaphore, so starting the first stream leaves
    // its count as it was.
    if (source) {
        // The run ends before the file closes, so no read meets a closed descriptor.
        endReadRun(source);
        source->stopMediaStreaming();
    }
}

std::shared_ptr<ZKMediaStreamingFileDataSource> ZKDPFImageSender::fileDataSource() const {
    // The returned copy keeps the source object alive for the caller even if another thread
    // replaces the field meanwhile, though by then the source may already be stopped.
    return m_owner.run([this] { return m_fileDataSource; });
}

std::shared_ptr<ZKMediaStreamingHTTPDataSource> ZKDPFImageSender::httpDataSource() const {
    return m_owner.run([this] { return m_httpDataSource; });
}

void ZKDPFImageSender::projectorDidAcceptMediaStreaming() {
    tellMediaStreamingDelegate([](auto& delegate) { delegate.projectorDidAcceptMediaStreaming(); });
}

void ZKDPFImageSender::projectorDidRejectMediaStreaming() {
    tellMediaStreamingDelegate([](auto& delegate) { delegate.projectorDidRejectMediaStreaming(); });
}

void ZKDPFImageSender::mediaStreamingReadDidFail(const plat::Error& error) {
    // Called directly, not through the main queue like the other delegate messages, so the
    // delegate has to expect this one on the reader's queue.
    if (auto delegate = mediaStreamingDelegate().lock()) {
        delegate->projectorDidEndMediaStreamingWithError(error);
    }
}

void ZKDPFImageSender::processZKPicoMediaStreamingCommand(const ZKPicoMediaStreamingCommand& command) {
    // The result has two uses: for the start answers 0 means accepted and anything else rejected,
    // while for the stop cases it is passed on into the error the delegate receives.
    const auto reason = command.requestResult();
    switch (static_cast<Operation>(command.fileOperation())) {
        case Operation::AV_FILE_START:
        case Operation::AV_HTTP_START:
            if (reason == 0) {
                projectorDidAcceptMediaStreaming();
            } else {
                projectorDidRejectMediaStreaming();
            }
            break;
        case Operation::AV_FILE_STOP:
            // Taken out, so that an owner stopping the stream it heard end sends no second stop.
            if (auto file = m_owner.run([this] { return std::move(m_fileDataSource); })) {
                endFileSource(file);
                sendPicoCommand(Command::stopMediaStreamingCommand());
                // The file is closed by now, but the local pointer still keeps the source object,
                // so its path can be read for the error.
                tellMediaStreamingDelegate(
                    [error = ZKMediaStreamingError::stopError(reason, file->filePath(), true)](auto& delegate) {
                        delegate.projectorDidEndMediaStreamingWithError(error);
                    });
            }
            break;
        case Operation::AV_FILE_GET_LENGTH: {
            const auto file = fileDataSource();
            sendPicoCommand(Command::getLengthMediaStreamingCommand(file ? file->getFileLength() : 0));
            break;
        }
        case Operation::AV_FILE_GET_SEEKABLE:
            sendPicoCommand(Command::seekableMediaStreamingCommand());
            break;
        case Operation::AV_FILE_READ:
            // The old run must end before the new position is answered; otherwise blocks read from
            // the old position could follow that answer and be taken for data at the new one. The
            // wait also holds up the received commands behind this one.
            stopReadingFileAndWait();
            startReadFileWithPosition(command.additionalData());
            break;
        case Operation::AV_FILE_PAUSE:
            // Only the run ends. The source stays installed with its file, so a later read request
            // can continue from whatever position it names.
            stopReadingFileAndWait();
            break;
        case Operation::AV_PLAYER_GET_LENGTH:
            // The value is copied out of the command now, because the closure runs later on the
            // main queue, when the referenced command may be gone.
            tellMediaStreamingDelegate([time = uint32_t(command.additionalData())](auto& delegate) {
                delegate.mediaStreamingTotalTime(time);
            });
            break;
        case Operation::AV_PLAYER_GET_TIME:
            tellMediaStreamingDelegate([time = uint32_t(command.additionalData())](auto& delegate) {
                delegate.mediaStreamingElapseTime(time);
            });
            break;
        case Operation::AV_HTTP_STOP: {
            const auto http = httpDataSource();
            sendPicoCommand(Command::stopHTTPMeidaStreamingCommand());
            tellMediaStreamingDelegate(
                [error = ZKMediaStreamingError::stopError(reason, http ? http->url() : "", false)](auto& delegate) {
                    delegate.projectorDidEndMediaStreamingWithError(error);
                });
            break;
        }
        case Operation::AV_HTTP_GET_URL:
        case Operation::AV_HTTP_GET_USERAGENT:
            // Both questions need the network source, so one check covers them; the pointer
            // fetched here stays in scope in the branches below and keeps the source alive while
            // its address or user agent is read.
            if (const auto http = httpDataSource(); !http) {
                plat::logf("ZKDPFImageSender: the receiver asked for %s without a network stream; ignored",
                           Command::operationName(command.fileOperation()).c_str());
            } else if (command.fileOperation() == int64_t(Operation::AV_HTTP_GET_URL)) {
                sendPicoCommand(Command::getURLResponseWithURL(http->url()));
            } else {
                sendPicoCommand(Command::getUserAgentResponseWithUserAgent(http->userAgent()));
            }
            break;
        default:
            break;
    }
}

std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate> ZKDPFImageSender::mediaStreamingDelegate() const {
    return m_owner.run([this] { return m_mediaStreamingDelegate; });
}

void ZKDPFImageSender::setMediaStreamingDelegate(std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate> delegate) {
    // The change is only queued, so this returns before the field is necessarily set.
    update([delegate = std::move(delegate)](ZKDPFImageSender& self) { self.m_mediaStreamingDelegate = delegate; });
}

void ZKDPFImageSender::tellMediaStreamingDelegate(std::function<void(ZKDPFImageSenderMediaStreamingDelegate&)> call) {
    // The delegate is looked up now, not when the call runs, so replacing it in between does not
    // redirect a message already on its way.
    tellMediaStreamingDelegate(mediaStreamingDelegate(), std::move(call));
}

void ZKDPFImageSender::tellMediaStreamingDelegate(std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate> delegate,
                                                  std::function<void(ZKDPFImageSenderMediaStreamingDelegate&)> call) {
    // The queued closure holds the delegate weakly and so does not prolong its life; if it is gone
    // when the main queue gets here, the message is dropped. Otherwise the lock keeps it alive for
    // the length of the call.
    plat::DispatchQueue::main().async([delegate = std::move(delegate), call = std::move(call)] {
        if (auto target = delegate.lock()) {
            call(*target);
        }
    });
}
