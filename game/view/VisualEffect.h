#pragma once

#include <cstdint>

#include "game/view/GameObjectView.h"

// A short-lived view without a model that animates from its own elapsed time, advanced by the
// frame intervals it is drawn with (so it freezes while the game is paused), and finishes when
// its duration is up, after one last frame at full progress.
class VisualEffect : public GameObjectView {
  public:
    // Seconds drawn so far.
    double elapsed = 0.0;
    const double duration;

    VisualEffect(double duration, int32_t drawOrder);

  protected:
    // Adds `interval` to the elapsed time and returns the progress, elapsed / duration capped
    // at 1; sets `finished` once the duration is reached.
    float advance(double interval);
};
