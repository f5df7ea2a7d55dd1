#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/BitmapImage.h"

// Writes the frames of a playback export as PNG files. With an encoder thread the next frame is
// drawn while the previous ones are encoded: the drawing side takes an image, fills it and hands
// it back with its file name, and the thread encodes the frames in the order they came. At most
// `imageCount` images exist, so a slow disk or encoder holds the drawing back instead of filling
// the memory. Without the thread every frame is encoded when it is handed over. Both ways write
// the same bytes: the encoding depends only on the image. Each file is written under the name
// "<path>.part" and renamed once whole; after the first frame that cannot be written, the frames
// handed over later are not written.
class ExportFrameWriter {
  public:
    struct Result {
        uint32_t frame = 0;
        bool written = false;
        std::string path;
        int error = 0;  // errno of a frame not written
    };

    ExportFrameWriter(uint32_t width, uint32_t height, bool encoderThread, size_t imageCount = 3);
    // Finishes the frames still queued.
    ~ExportFrameWriter();
    ExportFrameWriter(const ExportFrameWriter&) = delete;
    ExportFrameWriter& operator=(const ExportFrameWriter&) = delete;

    // An RGB image of the frame size, rows tightly packed, to fill with the next frame; waits
    // while every image is queued. Null when the memory for it cannot be had.
    std::unique_ptr<BitmapImage> takeImage();
    // Queues `image` (from takeImage) to be written to `path` as frame number `frame`.
    void write(uint32_t frame, const std::string& path, std::unique_ptr<BitmapImage> image);
    // The frames finished since the last call, in the order they were handed over.
    std::vector<Result> takeResults();
    // Waits until every frame handed over is written; their results as takeResults gives them.
    std::vector<Result> finish();

  private:
    struct Job {
        uint32_t frame;
        std::string path;
        std::unique_ptr<BitmapImage> image;
    };

    // Encodes and writes the frame on the calling thread, whose errno tells why it failed.
    static Result encode(const Job& job);
    bool skipAfterFailure(Job& job);
    void encodeQueuedFrames();

    uint32_t width_;
    uint32_t height_;
    size_t imagesLeft_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::vector<std::unique_ptr<BitmapImage>> freeImages_;
    std::vector<Result> results_;
    bool encoding_ = false;
    bool stopping_ = false;
    // A frame could not be written: the ones queued after it are given up (ECANCELED).
    bool failed_ = false;
    std::thread thread_;
};
