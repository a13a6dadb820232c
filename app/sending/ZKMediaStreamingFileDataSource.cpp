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
    : m_filePath(std::move(filePath)), m_sender(std::move(sender)) {
    m_fileHandle = open(m_filePath.c_str(), O_RDONLY | O_CLOEXEC);
}

ZKMediaStreamingFileDataSource::~ZKMediaStreamingFileDataSource() {
    if (m_fileHandle >= 0) {
        close(m_fileHandle);
    }
}

bool ZKMediaStreamingFileDataSource::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_fileHandle >= 0;
}

uint64_t ZKMediaStreamingFileDataSource::getFileLength() const {
    std::lock_guard lock(m_mutex);
    struct stat status {};
    if (m_fileHandle < 0 || fstat(m_fileHandle, &status) != 0) {
        return 0;
    }
    return uint64_t(status.st_size);
}

void ZKMediaStreamingFileDataSource::startReadFileWithPosition(uint64_t position) {
    {
        std::lock_guard lock(m_mutex);
        ZK_ASSERT(!m_readSource, "readSource should be nil");
    }
    m_fileReadingSemaphore.wait();
    auto run = std::make_shared<Run>(position);
    {
        std::lock_guard lock(m_mutex);
        m_readSource = run;
    }
    m_workQueue.async([self = shared_from_this(), run] { self->readingStep(run); });
}

void ZKMediaStreamingFileDataSource::readingStep(const std::shared_ptr<Run>& run) {
    if (run->cancelled) {
        endRun(*run);
        return;
    }
    plat::Data block(kBlockSize);
    ssize_t got = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_fileHandle >= 0) {
            do {
                got = pread(m_fileHandle, block.data(), block.size(), off_t(run->position));
            } while (got < 0 && errno == EINTR);
        }
    }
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
        sender->sendEOFMeidaStreamingCommand();
    }
    endRun(*run);
}

void ZKMediaStreamingFileDataSource::stopRun(const std::shared_ptr<Run>& run) {
    run->cancelled = true;
    std::lock_guard lock(m_mutex);
    if (m_readSource == run) {
        m_readSource.reset();
    }
}

void ZKMediaStreamingFileDataSource::endRun(Run& run) {
    if (!run.ended.exchange(true)) {
        m_fileReadingSemaphore.signal();
    }
}

void ZKMediaStreamingFileDataSource::stopReadingFile() {
    std::lock_guard lock(m_mutex);
    if (m_readSource) {
        m_readSource->cancelled = true;
        m_readSource.reset();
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
    std::lock_guard lock(m_mutex);
    if (m_fileHandle >= 0) {
        close(m_fileHandle);
        m_fileHandle = -1;
    }
}
