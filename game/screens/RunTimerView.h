#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/runs/RunRecorder.h"

class GLBitmapFont;

// The run's time in the top right corner while playing ("show_timer"): steps ÷ 120 as m:ss.cc,
// with the speed beside it when the game runs slower than real time, and for a few seconds after
// each room change the time spent in the room left against the best for it, green when ahead
// and red when behind.
class RunTimerView {
  public:
    // How long a room's split stays on screen.
    static constexpr uint32_t SPLIT_SHOWN_STEPS = 4 * 120;

    explicit RunTimerView(const GLBitmapFont* font) : font_(font) {}

    // The lines drawn for a run of `steps` at `speed`, with its last split; the second and third
    // are empty when nothing is shown there.
    struct Lines {
        std::string time;
        std::string split;
        std::string difference;
        bool ahead = false;
    };
    static Lines linesFor(uint32_t steps, float speed,
                          const std::optional<RunRecorder::Split>& split);

    // Draws over the gameplay view (its projection in place).
    void draw(uint32_t steps, float speed, const std::optional<RunRecorder::Split>& split) const;

  private:
    const GLBitmapFont* font_;
};
