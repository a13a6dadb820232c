/*
 * Reads a file block by block on m_workQueue and passes the blocks to the sender, followed by an
 * end command or a read error. Each step queues the next, so a stop takes effect between blocks.
 * m_readSource names the run that can be cancelled, while m_fileReadingSemaphore is held from the
 * start of a run until endRun(), which is what a new start and waitUntilStopReading() wait for.
 */
#include "app/sending/ZKMediaStreamingFileDataSource.h"

#include "app/sending/ZKDPFImageSender.h"
#include "app/sending/ZKMediaStreamingError.h"
#include "platform/core/Assert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::shared_ptr<ZKMediaStreamingFileDataSource> ZKMediaStreamingFileDataSource::create(
    const std::string& filePath, std::weak_ptr<ZKDPFImageSender> sender) {
    return std::shared_ptr<ZKMediaStreamingFileDataSource>(
        new ZKMediaStreamingFileDataSource(filePath, std::move(sender)));
}

ZKMediaStreamingFileDataSource::ZKMediaStreamingFileDataSource(std::string filePath,
                                                               std::weak_ptr<ZKDPFImageSender> sender)
    : m_filePath(std::move(filePath)),
      m_sender(std::move(sender)),
      m_fileHandle(open(m_filePath.c_str(), O_RDONLY | O_CLOEXEC)) {}

ZKMediaStreamingFileDataSource::~ZKMediaStreamingFileDataSource() {
    // Each queued step holds a shared pointer to this object, so the destructor cannot run while a
    // step is waiting.
    stopMediaStreaming();
}

bool ZKMediaStreamingFileDataSource::isOpen() const {
    return m_fileHandle.get() >= 0;
}

uint64_t ZKMediaStreamingFileDataSource::getFileLength() const {
    return m_fileHandle.with([](int handle) -> uint64_t {
        struct stat status {};
        if (handle < 0 || fstat(handle, &status) != 0) {
            return 0;
        }
        return uint64_t(status.st_size);
    });
}

void ZKMediaStreamingFileDataSource::startReadFileWithPosition(uint64_t position) {
    ZK_ASSERT(!m_readSource.get(), "readSource should be nil");
    // A cancelled run leaves m_readSource at once but holds the semaphore until its last step has
    // run, so a restart blocks here until then.
    m_fileReadingSemaphore.wait();
    auto run = std::make_shared<Run>(position);
    m_readSource.set(run);
    m_workQueue.async([self = shared_from_this(), run] { self->readingStep(run); });
}

void ZKMediaStreamingFileDataSource::readingStep(const std::shared_ptr<Run>& run) {
    // A cancelled run ends quietly: the sender gets neither the end command nor an error.
    if (run->cancelled) {
        endRun(*run);
        return;
    }
    plat::Data block(kBlockSize);
    // pread takes the run's own position and leaves the file offset alone. A closed handle reads
    // as 0 bytes, which ends the stream like the end of the file, and a read interrupted by a
    // signal is repeated.
    const ssize_t got = m_fileHandle.with([&](int handle) -> ssize_t {
        ssize_t read = 0;
        if (handle >= 0) {
            do {
                read = pread(handle, block.data(), block.size(), off_t(run->position));
            } while (read < 0 && errno == EINTR);
        }
        return read;
    });
    auto sender = m_sender.lock();
    if (got > 0 && sender) {
        block.resize(size_t(got));
        run->position += uint64_t(got);
        sender->sendMediaStreamingData(std::move(block));
        sender.reset();
        m_workQueue.async([self = shared_from_this(), run] { self->readingStep(run); });
        return;
    }
    stopRun(run);
    if (got < 0) {
        endRun(*run);
        if (sender) {
            sender->mediaStreamingReadDidFail(ZKMediaStreamingError::readFileError(m_filePath));
        }
        return;
    }
    if (sender) {
        // Sent before endRun(), so whoever waits for the run to end continues after this command.
        // Waiting for that inside this call would block forever.
        sender->sendEOFMeidaStreamingCommand();
    }
    endRun(*run);
}

void ZKMediaStreamingFileDataSource::stopRun(const std::shared_ptr<Run>& run) {
    run->cancelled = true;
    m_readSource.with([&](std::shared_ptr<Run>& current) {
        if (current == run) {
            current.reset();
        }
    });
}

void ZKMediaStreamingFileDataSource::endRun(Run& run) {
    // The exchange lets only the first call signal, which keeps one signal for each wait in
    // startReadFileWithPosition().
    if (!run.ended.exchange(true)) {
        m_fileReadingSemaphore.signal();
    }
}

void ZKMediaStreamingFileDataSource::stopReadingFile() {
    if (auto run = m_readSource.exchange(nullptr)) {
        run->cancelled = true;
    }
}

void ZKMediaStreamingFileDataSource::waitUntilStopReading() {
    m_fileReadingSemaphore.wait();
    m_fileReadingSemaphore.signal();
}

void ZKMediaStreamingFileDataSource::stopReadingFileAndWait() {
    stopReadingFile();
    waitUntilStopReading();
}

void ZKMediaStreamingFileDataSource::stopMediaStreaming() {
    // The handle is swapped for -1 before it is closed, so a second call does nothing and later
    // reads do not use a closed descriptor.
    const int handle = m_fileHandle.exchange(-1);
    if (handle >= 0) {
        close(handle);
    }
}
