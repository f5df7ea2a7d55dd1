/*
 * Plays a creature's fall as a short timed effect. Each draw turns the time passed into progress p
 * through advance, and p alone picks the frame and the opacity, so both helpers are static and
 * hold no state. If the figure's pictures are missing, time still runs but nothing is drawn.
 */
#include "game/view/FigureFallEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// A boss's share of the fall spent shaking before it goes down.
constexpr float BOSS_SHAKE = 0.35f;

}  // namespace

FigureFallEffect::FigureFallEffect(ResourceManager* resourceManager, const std::string& figure,
                                   bool boss, Vector2f position, float angle, uint32_t color)
    : VisualEffect(boss ? BOSS_DURATION : DURATION, -1),
      figure_(resourceManager, figure, boss),
      position_(position),
      angle_(angle),
      color_(color) {}

FigureSheet::Frame FigureFallEffect::frameAt(float p, bool boss) {
    const float start = boss ? BOSS_SHAKE : 0.0f;
    if (p < start) {
        return FigureSheet::FRAME_HIT;
    }
    return p < start + (1.0f - start) * 0.2f ? FigureSheet::FRAME_FALL_1
                                             : FigureSheet::FRAME_FALL_2;
}

// Opaque to p 0.6, then fading evenly: p 0.8 gives 0.5.
float FigureFallEffect::opacityAt(float p) {
    return p < 0.6f ? 1.0f : std::max(0.0f, 1.0f - (p - 0.6f) / 0.4f);
}

void FigureFallEffect::draw(double interval, const Matrix& viewMatrix) {
    const float p = advance(interval);
    if (!figure_.ready()) {
        return;
    }
    const bool boss = figure_.boss();
    Vector2f at = position_;
    uint32_t body = color_;
    if (boss && p < BOSS_SHAKE) {
        // It shudders, flashing white, before it falls.
        const auto t = static_cast<float>(elapsed);
        at.x += 0.08f * std::sin(t * 70.0f);
        at.y += 0.05f * std::sin(t * 53.0f);
        if (static_cast<int>(t * 12.0f) % 2 == 0) {
            body = 0xFFFFFFFF;
        }
    }
    const auto alpha = static_cast<uint32_t>(255.0f * opacityAt(p));
    const Matrix matrix =
        viewMatrix.translated(at.x, at.y, 0.0f).rotated(0.0f, 0.0f, -1.0f, angle_);
    // The body's own alpha is scaled by the fade, not replaced: 127 * 0x80 / 0xFF gives 63.
    figure_.draw(matrix, frameAt(p, boss), (body & 0xFFFFFF00u) | (alpha * (body & 0xFF) / 0xFF),
                 0xFFFFFF00u | alpha);
}
