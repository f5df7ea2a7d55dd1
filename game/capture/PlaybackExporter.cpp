/*
 * Turns a running simulation into numbered pictures and one sound file. run() calls exportFrame()
 * until an end condition holds; a call steps the game, draws, hands the picture to writer_ and
 * appends the matching block of sound. Results come back from writer_ separately, possibly for
 * earlier frames, and report() turns them into framesWritten_ and failed_. These two steer the
 * rest: failed_ stops the loop, and both decide where finishAudio() cuts the sound, so the writer
 * has to be finished before the audio.
 */
#include "game/capture/PlaybackExporter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "audio/AudioManager.h"
#include "framework/Atom.h"
#include "game/capture/OffscreenFrame.h"
#include "game/capture/WAVWriter.h"
#include "game/model/GameplaySimulation.h"
#include "graphics/BitmapImage.h"
#include "input/InputPlayback.h"
#include "shell/Shell.h"

namespace {

// `context` is the local flag in run(), which the loop condition reads.
bool setComplete(Atom, void*, void* context) {
    *static_cast<bool*>(context) = true;
    return true;
}

}  // namespace

// The off-screen frame exists from here until the end of run(), so the window's globals hold the
// export size in between. As run() gives the frame up, an exporter serves for one run.
PlaybackExporter::PlaybackExporter(std::string folder, bool encoderThread)
    : folder_(std::move(folder)),
      offscreenFrame_(OffscreenFrame::create(WIDTH, HEIGHT)),
      writer_(WIDTH, HEIGHT, encoderThread),
      samples_(SAMPLE_FRAMES * 2) {
    // The result is not looked at: a folder that exists already will do, and if none can be made,
    // openAudio() reports that it cannot create its file there.
    mkdir(folder_.c_str(), 0777);
}

// Defined here because the unique_ptr members need the complete OffscreenFrame and WAVWriter to
// delete them, and the header has just their declarations.
PlaybackExporter::~PlaybackExporter() = default;

PlaybackExporter::Outcome PlaybackExporter::run(GameplaySimulation& simulation,
                                                const DrawFrame& drawFrame) {
    openAudio();
    bool complete = false;
    InputPlayback* playback = simulation.playback();
    playback->eventDispatcher.registerForEvent(INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE, setComplete,
                                               &complete);
    const double startTime = Shell::getCurrentTime();
    Outcome outcome;
    // The quit request is asked for last, so outcome.quit stays empty when the export has ended by
    // itself. The test is whether the optional holds a value, so a 0 in it ends the loop too.
    while (!complete && !failed_ && !simulation.dungeonComplete() && !simulation.ended() &&
           !(outcome.quit = Shell::quitRequested())) {
        if (!exportFrame(simulation, drawFrame)) {
            break;  // the played-back actions ended the game
        }
    }
    // `complete` is a local, so the handler has to go before run() returns.
    playback->eventDispatcher.unregisterForEvent(INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE,
                                                 setComplete, &complete);
    // Waits for the last results before finishAudio(), which needs the final framesWritten_ and
    // failed_.
    report(writer_.finish());
    finishAudio();
    std::printf("Exported %u frames (%.2f s of game time) in %.1f s\n", framesWritten_,
                frame_ / 60.0, Shell::getCurrentTime() - startTime);
    // A failure has been said in its own line, and the frames after it were not attempted.
    if (framesWritten_ < frame_ && !failed_) {
        std::printf("%u frames failed\n", frame_ - framesWritten_);
    }
    std::fflush(stdout);
    offscreenFrame_.reset();
    // Read after finishAudio(), which can still set failed_.
    outcome.failed = failed_;
    return outcome;
}

void PlaybackExporter::openAudio() {
    const std::string path = folder_ + "/audio.wav";
    int error = 0;
    audio_ = WAVWriter::create(path, &error);
    if (audio_ == nullptr) {
        std::fprintf(stderr, "Error: Couldn't create %s: %s; exporting the frames without audio\n",
                     path.c_str(), std::strerror(error));
    }
}

bool PlaybackExporter::exportFrame(GameplaySimulation& simulation, const DrawFrame& drawFrame) {
    const uint32_t stepsBefore = simulation.stepCount();
    simulation.step();
    simulation.step();
    // One step of the two is enough for a frame; drawFrame is told how many there were. With none,
    // frame_ is left alone and no number is used up.
    if (simulation.stepCount() == stepsBefore) {
        return false;
    }
    frame_++;
    const std::string framePath = folder_ + "/frame" + std::to_string(frame_) + ".png";
    std::unique_ptr<BitmapImage> image = writer_.takeImage();
    if (image != nullptr) {
        offscreenFrame_->bind();
        drawFrame(simulation.stepCount() - stepsBefore);
        offscreenFrame_->read(image.get());
        writer_.write(frame_, framePath, std::move(image));
    } else {
        // A missing picture buffer takes the same path as a failed write, so it ends the export as
        // well.
        report({{frame_, false, framePath, ENOMEM}});
    }
    report(writer_.takeResults());
    // Mixing goes on without a sound file and after a failure; just the append is skipped.
    AudioManager::mixSamples(samples_.data(), SAMPLE_FRAMES);
    if (audio_ != nullptr && !failed_) {
        if (const int error = audio_->append(samples_.data(), SAMPLE_FRAMES); error != 0) {
            fail(audio_->path(), error);
        }
    }
    return true;
}

// Counts written frames and passes errors on to fail(). A result with ECANCELED is passed over in
// silence: it counts neither as written nor as a failure.
void PlaybackExporter::report(const std::vector<ExportFrameWriter::Result>& results) {
    for (const ExportFrameWriter::Result& result : results) {
        if (result.written) {
            std::printf("Exported frame %u\n", result.frame);
            framesWritten_++;
        } else if (result.error != ECANCELED) {
            std::printf("Frame %u failed!\n", result.frame);
            fail(result.path, result.error);
        }
    }
    std::fflush(stdout);
}

// The first failure is the one explained; later calls change nothing, so a run of failing frames
// gives one error line.
void PlaybackExporter::fail(const std::string& path, int error) {
    if (!failed_) {
        std::fprintf(stderr, "Error: Couldn't write %s: %s; the export ends\n", path.c_str(),
                     std::strerror(error));
        failed_ = true;
    }
}

void PlaybackExporter::finishAudio() {
    if (audio_ == nullptr) {
        return;
    }
    // Sound may be ahead of the pictures. With 103 blocks appended and 100 frames written before a
    // failure, 302820 bytes are cut to 100 × 735 × 4 = 294000.
    uint32_t dataSize = audio_->dataSize();
    if (failed_) {
        // The sound ends with the last frame written, as the frames do.
        dataSize =
            std::min(dataSize, framesWritten_ * SAMPLE_FRAMES * WAVWriter::BYTES_PER_SAMPLE_FRAME);
    }
    if (const int error = audio_->finish(dataSize); error != 0) {
        fail(audio_->path(), error);
    }
    audio_.reset();
}
