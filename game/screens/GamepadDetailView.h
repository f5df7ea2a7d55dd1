#pragma once

#include <cstdint>
#include <memory>

#include "framework/BurlObject.h"
#include "game/view/GLBufferObject.h"

struct GamepadDevice;
struct Matrix;

// The diagram of one gamepad on the control configuration screen: a strip of its buttons and
// then its axes, 0.03125 high, drawn live from the device's states (a pressed button lights up,
// each axis shows its position), and the map from a position along the strip to the button or
// axis direction there. Needs a current OpenGL context from creation to destruction.
class GamepadDetailView : public BurlObject {
  public:
    static constexpr float HEIGHT = 0.03125f;
    static constexpr float BUTTON_PITCH = 0.0390625f;
    static constexpr float AXIS_PITCH = 0.1015625f;
    static constexpr float MARGIN = 0.0078125f;

    // What a position on the strip stands for. `direction` (-1 or +1) matters for axes only.
    struct MappableElement {
        bool isAxis;
        uint32_t index;
        int32_t direction;
    };

    // `device` is not owned and must outlive the view.
    static std::unique_ptr<GamepadDetailView> create(const GamepadDevice* device);
    explicit GamepadDetailView(const GamepadDevice* device);
    GamepadDetailView(const GamepadDetailView&) = delete;
    GamepadDetailView& operator=(const GamepadDetailView&) = delete;
    ~GamepadDetailView() override = default;

    // The element at `x` (view units along the strip). Left of the strip: the first button (or
    // the first axis, negative); right of it: the last button (or the last axis, positive). The
    // left half of an axis's range is its negative direction, the right half its positive one.
    virtual MappableElement mappableElementAtPosition(float x) const;
    // Draws the strip from (0, 0) with `modelView` as the model-view matrix.
    virtual void draw(const Matrix& modelView);

    const GamepadDevice* device;
    // The strip's length in view units.
    float width;

  private:
    GLBufferObject vertexBuffer_;
    GLBufferObject indexBuffer_;
};
