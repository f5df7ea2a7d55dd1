#include "game/capture/ExportFrameWriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "graphics/PNGImageIO.h"

ExportFrameWriter::ExportFrameWriter(uint32_t width, uint32_t height, bool encoderThread,
                                     size_t imageCount)
    : width_(width), height_(height), imagesLeft_(imageCount > 0 ? imageCount : 1) {
    if (encoderThread) {
        try {
            thread_ = std::thread(&ExportFrameWriter::encodeQueuedFrames, this);
        } catch (const std::system_error&) {
            // No thread to be had: every frame is encoded as it comes.
        }
    }
}

ExportFrameWriter::~ExportFrameWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::unique_ptr<BitmapImage> ExportFrameWriter::takeImage() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !freeImages_.empty() || imagesLeft_ > 0; });
        if (!freeImages_.empty()) {
            std::unique_ptr<BitmapImage> image = std::move(freeImages_.back());
            freeImages_.pop_back();
            return image;
        }
        imagesLeft_--;
    }
    std::unique_ptr<BitmapImage> image =
        BitmapImage::create(PIXEL_FORMAT_RGB, width_, height_, width_ * 3);
    if (image == nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        imagesLeft_++;
    }
    return image;
}

void ExportFrameWriter::write(uint32_t frame, const std::string& path,
                              std::unique_ptr<BitmapImage> image) {
    Job job{frame, path, std::move(image)};
    if (!thread_.joinable()) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (skipAfterFailure(job)) {
            return;
        }
        Result result = encode(job);
        failed_ = failed_ || !result.written;
        results_.push_back(std::move(result));
        freeImages_.push_back(std::move(job.image));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    changed_.notify_all();
}

std::vector<ExportFrameWriter::Result> ExportFrameWriter::takeResults() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(results_, {});
}

std::vector<ExportFrameWriter::Result> ExportFrameWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !encoding_; });
    return std::exchange(results_, {});
}

ExportFrameWriter::Result ExportFrameWriter::encode(const Job& job) {
    // The frame buffer's rows run from the bottom up; the file's from the top down. The file is
    // written under a name of its own and takes its real one only once it is whole, so a frame
    // under its real name is never cut short.
    // Something there that is not a file (a device, a pipe) is written to as it is, never
    // replaced.
    struct stat status;
    const bool special = ::stat(job.path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    const std::string partial = special ? job.path : job.path + ".part";
    bool written = PNGImageIO::writePNGFile(*job.image, partial, PIXEL_FORMAT_NATIVE, true,
                                            PNGImageIO::Compression::FAST);
    if (written && !special && std::rename(partial.c_str(), job.path.c_str()) != 0) {
        written = false;
    }
    const int error = written ? 0 : errno;
    if (!written && !special) {
        std::remove(partial.c_str());
    }
    return {job.frame, written, job.path, error};
}

bool ExportFrameWriter::skipAfterFailure(Job& job) {
    // Called with the lock held. After the first frame that could not be written the export
    // ends: the frames still queued are given up, not written past the gap.
    if (!failed_) {
        return false;
    }
    results_.push_back({job.frame, false, job.path, ECANCELED});
    freeImages_.push_back(std::move(job.image));
    return true;
}

void ExportFrameWriter::encodeQueuedFrames() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) {
            return;  // stopping, with nothing left to write
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        if (skipAfterFailure(job)) {
            changed_.notify_all();
            continue;
        }
        encoding_ = true;
        lock.unlock();
        Result result = encode(job);
        lock.lock();
        failed_ = failed_ || !result.written;
        results_.push_back(std::move(result));
        freeImages_.push_back(std::move(job.image));
        encoding_ = false;
        changed_.notify_all();
    }
}
