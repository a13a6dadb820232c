#pragma once
// A file on this device that the receiver reads block by block. The file is opened when the
// source is made. A read run starts at a byte position and is a chain of tasks on the serial
// queue "com.zorkon.dpf.workQueue": each reads one block of up to 32,768 bytes at its explicit
// offset (pread, so nothing else moves a shared position) and hands it to the sender, which
// waits until the previous block's write has completed. At the end of the file the sender sends
// the end-of-file notice and the run ends; a read failure ends the run and reports error 0 to the
// sender's media delegate on the work queue.
//
// One run at a time: a run holds `fileReadingSemaphore` from its start until it has ended, so a
// new run starts only after the previous one is over. stopReadingFile() ends the run at its next
// step; waitUntilStopReading() returns once no run holds the semaphore.

#include "platform/core/DispatchQueue.h"
#include "platform/core/Guarded.h"
#include "platform/core/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class ZKDPFImageSender;

class ZKMediaStreamingFileDataSource : public std::enable_shared_from_this<ZKMediaStreamingFileDataSource> {
public:
    static constexpr size_t kBlockSize = 32768;

    static std::shared_ptr<ZKMediaStreamingFileDataSource> create(const std::string& filePath,
                                                                  std::weak_ptr<ZKDPFImageSender> sender);
    ~ZKMediaStreamingFileDataSource();
    ZKMediaStreamingFileDataSource(const ZKMediaStreamingFileDataSource&) = delete;
    ZKMediaStreamingFileDataSource& operator=(const ZKMediaStreamingFileDataSource&) = delete;

    const std::string& filePath() const { return m_filePath; }
    bool isOpen() const;
    // The file's length in bytes; 0 when it is not open.
    uint64_t getFileLength() const;

    // A file that is not open reads as empty: the run sends only the end-of-file notice.
    void startReadFileWithPosition(uint64_t position);
    void stopReadingFile();
    void waitUntilStopReading();
    void stopReadingFileAndWait();
    // Closes the file (nothing when it is not open).
    void stopMediaStreaming();

private:
    struct Run {
        explicit Run(uint64_t start) : position(start) {}
        uint64_t position;  // the work queue's alone
        std::atomic<bool> cancelled{false};
        std::atomic<bool> ended{false};
    };

    ZKMediaStreamingFileDataSource(std::string filePath, std::weak_ptr<ZKDPFImageSender> sender);
    void readingStep(const std::shared_ptr<Run>& run);
    // Forgets the run if it is the current one and stops it.
    void stopRun(const std::shared_ptr<Run>& run);
    // Gives the semaphore back, once per run.
    void endRun(Run& run);

    const std::string m_filePath;
    const std::weak_ptr<ZKDPFImageSender> m_sender;
    plat::DispatchQueue m_workQueue{plat::DispatchQueue::serial("com.zorkon.dpf.workQueue")};
    plat::Semaphore m_fileReadingSemaphore{1};

    // Held while a block is read, so the file is not closed under a read.
    plat::Guarded<int> m_fileHandle{-1};
    plat::Guarded<std::shared_ptr<Run>> m_readSource;  // the running run, if any
};
