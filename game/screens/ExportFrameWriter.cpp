/*
 * Passes a small set of images round between the drawing side and the encoder. takeImage gives out
 * a free or new image, write queues it, and encodeQueuedFrames encodes it, files the result and
 * returns the image to the free list. One mutex guards the queue, the free list, the results and
 * the flags, and one condition variable serves all the waits.
 */
#include "game/screens/ExportFrameWriter.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include "graphics/PNGImageIO.h"

// A count of zero becomes one, since takeImage would otherwise wait forever for an image that can
// never exist.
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
        // Set under the lock, so the thread cannot miss it between testing its condition and going
        // to sleep. The thread looks at the queue first, so frames still queued are written before
        // it ends.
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
        // With three images, a fourth call waits if none of the first three has come back yet.
        changed_.wait(lock, [this] { return !freeImages_.empty() || imagesLeft_ > 0; });
        if (!freeImages_.empty()) {
            std::unique_ptr<BitmapImage> image = std::move(freeImages_.back());
            freeImages_.pop_back();
            return image;
        }
        // The slot is claimed under the lock, then the memory is allocated outside it; a failed
        // allocation gives the slot back.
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
        Result result = encode(job);
        std::lock_guard<std::mutex> lock(mutex_);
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
    // The frame being encoded is in neither the queue nor the results, so an empty queue alone
    // would not mean that all is written.
    changed_.wait(lock, [this] { return queue_.empty() && !encoding_; });
    return std::exchange(results_, {});
}

ExportFrameWriter::Result ExportFrameWriter::encode(const Job& job) {
    // The frame buffer's rows run from the bottom up; the file's from the top down.
    const bool written = PNGImageIO::writePNGFile(*job.image, job.path, PIXEL_FORMAT_NATIVE, true,
                                                  PNGImageIO::Compression::FAST);
    return {job.frame, written, job.path, written ? 0 : errno};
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
        encoding_ = true;
        // Encoding runs unlocked, so the drawing side can queue and take images meanwhile.
        lock.unlock();
        Result result = encode(job);
        lock.lock();
        results_.push_back(std::move(result));
        freeImages_.push_back(std::move(job.image));
        encoding_ = false;
        // Wakes both a takeImage waiting for a free image and a finish waiting for the last frame.
        changed_.notify_all();
    }
}
