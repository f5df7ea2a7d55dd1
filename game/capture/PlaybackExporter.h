#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/capture/ExportFrameWriter.h"

class GameplaySimulation;
class OffscreenFrame;
class WAVWriter;

// Exports a playback as it is played: each frame drawn off screen at 1920 × 1080 after two steps
// (1/60 s of game time) and written as "<folder>/frameN.png", N from 1, and the sound mixed for
// that frame appended to "<folder>/audio.wav". It ends with the playback, at the step that
// completes the dungeon or in which "End game" is chosen (so the frame showing that step is the
// last one even when the session goes on), at the first frame or block of sound that cannot be
// written (said in one line), or when a signal or the window's close asks the game to quit.
// Without the sound file (it cannot be made) the frames are exported alone.
//
// Each frame, its result ("Exported frame N", "Frame N failed!") and the summary are printed on
// standard output.
class PlaybackExporter {
  public:
    static constexpr int32_t WIDTH = 1920;
    static constexpr int32_t HEIGHT = 1080;
    // Stereo 16-bit sample frames mixed for each exported frame (1/60 s at 44100 Hz).
    static constexpr uint32_t SAMPLE_FRAMES = 735;

    struct Outcome {
        // A frame or the sound could not be written.
        bool failed = false;
        // The signal (or 0, the window's close) that ended the export.
        std::optional<int> quit;
    };
    // Draws the game as it is after `steps` more steps, into the frame bound for it.
    using DrawFrame = std::function<void(uint32_t steps)>;

    // `encoderThread`: frames are encoded on a thread of their own while the next is drawn.
    PlaybackExporter(std::string folder, bool encoderThread);
    ~PlaybackExporter();
    PlaybackExporter(const PlaybackExporter&) = delete;
    PlaybackExporter& operator=(const PlaybackExporter&) = delete;

    // Steps `simulation`, which plays a session back, to the end of the export.
    Outcome run(GameplaySimulation& simulation, const DrawFrame& drawFrame);

  private:
    void openAudio();
    // Steps twice and writes the frame and its sound: false when the steps did not move the game.
    bool exportFrame(GameplaySimulation& simulation, const DrawFrame& drawFrame);
    void report(const std::vector<ExportFrameWriter::Result>& results);
    void fail(const std::string& path, int error);
    void finishAudio();

    std::string folder_;
    std::unique_ptr<OffscreenFrame> offscreenFrame_;
    ExportFrameWriter writer_;
    std::unique_ptr<WAVWriter> audio_;
    std::vector<int16_t> samples_;
    uint32_t frame_ = 0;
    uint32_t framesWritten_ = 0;
    bool failed_ = false;
};
