#pragma once
// One TCP connection to a dongle or projector (port 2425) speaking the projector command
// protocol. Every command goes through sendPicoCommand(), which frames it with the running
// sequence number (8-byte prefix: sequence, length) and writes prefix and command as one step, so
// commands never interleave and numbers rise by exactly 1 on the wire. Received commands are read
// one at a time and handled in arrival order on the work queue "com.zorkon.dpf.sender"; socket
// callbacks arrive on "com.zorkon.dpf.dQueue".
//
// Pictures go through a latest-frame buffer with at most one picture command in flight; PCM goes
// through a queue of at most 20 chunks. Both start when the receiver accepts a split request (at
// once for protocol "1" receivers, which are never read from) and stop on its stop notification
// and on disconnection. The application delegate hears everything on the main queue.
//
// Media the receiver plays itself come from one file source (blocks of a local file, one block
// in flight: `socketSemaphore` admits the next block when the last one's write completes) or one
// network source (an address the receiver fetches). A new file source ends the old one's reading
// and closes its file first.
//
// The sender's fields belong to its own serial queue: a block there reads or swaps them and
// starts socket operations, which return at once. Commands are written there in the order they
// were handed over; waits for the file reader, data sources, consumers and delegates are all
// reached outside it, and nothing waits for that queue from inside it.

#include "app/sending/ZKBufferControllerDelegate.h"
#include "app/sending/ZKDPFImageSenderApplicationDelegate.h"
#include "app/sending/ZKDPFImageSenderMediaStreamingDelegate.h"
#include "app/sending/ZKPicoCommand.h"
#include "app/sending/ZKPicoRequest.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchTimer.h"
#include "platform/core/Semaphore.h"
#include "platform/core/SerialOwner.h"
#include "platform/foundation/URL.h"
#include "platform/net/TcpSocket.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ZKBufferController;
class ZKDPFAudioConsumer;
class ZKMediaStreamingFileDataSource;
class ZKMediaStreamingHTTPDataSource;
class ZKPicoMediaStreamingCommand;
class ZKPicoNotification;
class ZKPicoQueryInfoCommand;
class ZKProjectorDevice;

namespace plat {
class Image;
}

using ZKRetrieveWebURLBlock = std::function<void(const std::optional<plat::URL>& webURL)>;

class ZKDPFImageSender : public plat::net::TcpSocketDelegate,
                         public ZKBufferControllerDelegate,
                         public std::enable_shared_from_this<ZKDPFImageSender> {
public:
    static constexpr uint16_t kDefaultPort = 2425;
    static constexpr double kConnectTimeout = 5.0;
    static constexpr double kHeartbeatInterval = 2.0;
    // Longest command accepted from the receiver; a longer one ends the connection.
    static constexpr uint32_t kMaxCommandLength = 16 * 1024 * 1024;
    static constexpr double kJPEGQuality = 0.7;

    // Write tags.
    static constexpr long kPrefixTag = 100;
    static constexpr long kImageTag = 101;
    static constexpr long kHeartbeatTag = 102;
    static constexpr long kMediaDataTag = 106;
    static constexpr long kCommandTag = 107;
    static constexpr long kAudioTag = 108;
    // Read tags.
    static constexpr long kReadPrefixTag = 104;
    static constexpr long kReadCommandTag = 105;

    static std::shared_ptr<ZKDPFImageSender> create(uint16_t port = kDefaultPort);
    ~ZKDPFImageSender() override;
    ZKDPFImageSender(const ZKDPFImageSender&) = delete;
    ZKDPFImageSender& operator=(const ZKDPFImageSender&) = delete;

    // Connects to the projector's address. Ignored while connected or connecting; every failure,
    // also one known at once, ends in projectorDidDisconnect.
    void connectToProjector(std::shared_ptr<ZKProjectorDevice> projector);
    // After every command handed over before it; returns once the close has begun.
    void disconnect();
    std::shared_ptr<ZKProjectorDevice> connectedProjector() const;

    // Frames and writes one command; dropped (the sequence still advances) without a socket.
    void sendPicoCommand(const ZKPicoCommand& command);
    void requestForNewSplit(int64_t newSplit, int64_t newPosition);
    void requestForAutoScreenAssign();
    void newRequestLayout(const ZKPicoRequest& request);
    // Asks the receiver for its web address; the completion runs on the work queue.
    void retrieveWebURL(ZKRetrieveWebURLBlock completion);
    void installHeartbeatDispatchTimer();
    void releaseHeartbeatDispatchTimer();

    // Pictures and PCM.
    void sendImage(const plat::Image& image);
    void sendImageWithData(plat::Data jpeg);
    // Runs `ready` once, on another thread, when no picture handed over so far waits for the
    // consumer (ZKBufferController::whenEmpty).
    void whenReadyForImage(std::function<void()> ready);
    // Writes a picture at once, whatever is in flight.
    void sendPicoCommandEX(const plat::Data& jpeg);
    void sendPCMData(plat::Data pcm);
    // Starts the picture and PCM consumers, reusing the ones still running.
    void startConsumerThreads();
    bool readyToSendImage() const { return m_readyToSendImage; }
    const std::shared_ptr<ZKBufferController>& bufferController() const { return m_bufferController; }

    // Media the receiver plays itself: the delegate's location as a network address or a file.
    void requestForMediaStreaming();
    // The same for audio: only http and https addresses are network streams.
    void requestForAudioStreaming();
    // Ends the stream from this side: STOP, and error 3072 to the delegate; nothing without one.
    void stopMediaStreaming();
    void seekToTime(uint32_t time);
    void pauseMediaStreaming();
    void resumeMediaStreaming();
    void volumnUp();
    void volumnDown();
    void sendEOFMeidaStreamingCommand();
    // Waits until the previous block's write has completed, then writes this one.
    void sendMediaStreamingData(plat::Data data);
    // Answers a read request with its position and reads the file from there.
    void startReadFileWithPosition(uint64_t position);
    // Ends the file source's read run and waits until it has ended.
    void stopReadingFileAndWait();
    void projectorDidAcceptMediaStreaming();
    void projectorDidRejectMediaStreaming();
    // A file source's read failed: the delegate hears of it on the caller's queue.
    void mediaStreamingReadDidFail(const plat::Error& error);

    std::weak_ptr<ZKDPFImageSenderApplicationDelegate> applicationDelegate() const;
    void setApplicationDelegate(std::weak_ptr<ZKDPFImageSenderApplicationDelegate> delegate);
    std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate> mediaStreamingDelegate() const;
    void setMediaStreamingDelegate(std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate> delegate);

    // Received commands, in arrival order.
    void processZKPicoCommand(const ZKPicoCommand& command, const plat::Data& rawData);
    void processZKPicoMediaStreamingCommand(const ZKPicoMediaStreamingCommand& command);

    // The class-wide current session.
    static void beginSessionWithSender(std::shared_ptr<ZKDPFImageSender> sender);
    static void endCurrentSession();
    static std::shared_ptr<ZKDPFImageSender> currentSessionSender();
    static bool isCurrentlyAbleToSend();
    static void resetForTesting();

    // ZKBufferControllerDelegate
    bool readyToSendData() override { return m_readyToSendImage; }
    void sendData(const std::shared_ptr<const plat::Data>& data) override;

    // plat::net::TcpSocketDelegate
    void socketDidConnect(plat::net::TcpSocket& socket, const std::string& host, uint16_t port) override;
    void socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) override;
    void socketDidWrite(plat::net::TcpSocket& socket, long tag) override;
    void socketDidDisconnect(plat::net::TcpSocket& socket, const std::optional<plat::Error>& error) override;

private:
    explicit ZKDPFImageSender(uint16_t port);

    void readPrefix();
    void didRead(const plat::Data& data, long tag);
    void didWrite(long tag);
    void didDisconnect(const std::optional<plat::Error>& error);
    bool isCurrentSocket(const plat::net::TcpSocket& socket) const;

    void processZKPicoRequest(const ZKPicoRequest& request);
    void processZKPicoNotification(const ZKPicoNotification& notification);
    void processZKQueryInfoCommand(const ZKPicoQueryInfoCommand& command, const plat::Data& rawData);
    void resendLatestPicture();
    // Clears both run flags and drops what waits; with `wake` both consumers end now.
    void stopConsumers(bool wake);

    // Runs `change` on the sender's queue later; nothing once the sender is gone.
    void update(std::function<void(ZKDPFImageSender&)> change);
    // On the sender's queue (or in the destructor): frames and writes one command.
    void writeFramed(const ZKPicoCommand& command);
    void writeFramed(plat::Data bytes, long tag);
    void read(size_t length, long tag);

    void requestStreaming(bool audioOnly);
    // Closes the file of a stream taken out of the sender and tells `delegate` the user ended it.
    void endStream(const std::shared_ptr<ZKMediaStreamingFileDataSource>& file,
                   const std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate>& delegate);
    // Ends `source`'s read run (if any) and waits until it has ended; no lock may be held.
    void endReadRun(const std::shared_ptr<ZKMediaStreamingFileDataSource>& source);
    // Ends the read run, then closes the file.
    void endFileSource(const std::shared_ptr<ZKMediaStreamingFileDataSource>& source);
    std::shared_ptr<ZKMediaStreamingFileDataSource> fileDataSource() const;
    std::shared_ptr<ZKMediaStreamingHTTPDataSource> httpDataSource() const;
    void tellMediaStreamingDelegate(std::function<void(ZKDPFImageSenderMediaStreamingDelegate&)> call);
    static void tellMediaStreamingDelegate(std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate> delegate,
                                           std::function<void(ZKDPFImageSenderMediaStreamingDelegate&)> call);

    // Runs `call` on the main queue when the delegate answers `responds`.
    void tellApplicationDelegate(
        bool (ZKDPFImageSenderApplicationDelegate::*responds)() const,
        std::function<void(ZKDPFImageSenderApplicationDelegate&, const std::shared_ptr<ZKDPFImageSender>&)> call);

    const uint16_t m_port;
    plat::DispatchQueue m_aQueue{plat::DispatchQueue::serial("com.zorkon.dpf.sender")};
    plat::DispatchQueue m_delegateQueue{plat::DispatchQueue::serial("com.zorkon.dpf.dQueue")};

    const plat::SerialOwner m_owner{"com.zorkon.dpf.owner"};  // owns the fields below up to the semaphore
    std::unique_ptr<plat::DispatchTimer> m_heartbeatTimer;
    std::weak_ptr<ZKDPFImageSenderApplicationDelegate> m_applicationDelegate;
    std::weak_ptr<ZKDPFImageSenderMediaStreamingDelegate> m_mediaStreamingDelegate;
    std::shared_ptr<ZKMediaStreamingFileDataSource> m_fileDataSource;
    std::shared_ptr<ZKMediaStreamingHTTPDataSource> m_httpDataSource;
    ZKRetrieveWebURLBlock m_retrieveWebURLBlock;
    std::optional<plat::Error> m_readError;  // why the reader ended the connection

    std::shared_ptr<plat::net::TcpSocket> m_tcpSocket;
    std::shared_ptr<ZKProjectorDevice> m_mainProjector;
    uint32_t m_sequence = 0;

    plat::Semaphore m_socketSemaphore{1};  // one media block in flight
    std::atomic<bool> m_readyToSendImage{false};
    std::shared_ptr<ZKBufferController> m_bufferController;
    std::shared_ptr<ZKDPFAudioConsumer> m_audio;
};
