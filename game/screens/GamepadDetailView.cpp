/*
 * Draws a gamepad's buttons and axes as coloured quads and finds which of them a position along
 * the strip stands for. The constructor sizes the vertex buffer and fills the index buffer from
 * the device's counts; draw() then rewrites the vertices from the current states. Buffers, drawing
 * loops and position lookup all rest on numButtons and numAxes, so these must keep the values they
 * had at construction.
 */
#include "game/screens/GamepadDetailView.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/math/Matrix.h"
#include "shell/GamepadDevice.h"

namespace {

// Position and colour, as the strip's vertex buffer holds them (24 bytes).
struct StripVertex {
    float x, y;
    float r, g, b, a;
};
static_assert(sizeof(StripVertex) == 24);

// A button is three quads and an axis four, each with 4 vertices and 6 indexes. The writeQuad
// calls in draw() must match these counts, or the vertices fall out of step with the indexes.
constexpr size_t VERTICES_PER_BUTTON = 12;
constexpr size_t VERTICES_PER_AXIS = 16;
constexpr size_t INDEXES_PER_BUTTON = 18;
constexpr size_t INDEXES_PER_AXIS = 24;

constexpr float CELL_SIZE = 0.03125f;
constexpr float AXIS_CELL_WIDTH = 0.09375f;
constexpr float INSET = 0.005859375f;
// The indicator moves by at most half of this, 0.0380859375. At value 1 its right edge reaches
// 0.0498046875 + 0.0380859375 = 0.087890625, which is AXIS_CELL_WIDTH - INSET; at -1 its left edge
// lands on INSET.
constexpr float AXIS_TRAVEL = 0.076171875f;
constexpr float INDICATOR_LEFT = 0.0439453125f;
constexpr float INDICATOR_RIGHT = 0.0498046875f;

struct Rgb {
    float r, g, b;
};
constexpr Rgb FRAME = {0.0f, 0.375f, 0.75f};
constexpr Rgb LIT = {1.0f, 0.5f, 0.0f};
constexpr Rgb DARK = {0.0f, 0.0f, 0.0f};

// Writes the quad's corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) and advances `out`.
void writeQuad(StripVertex*& out, float x0, float y0, float x1, float y1, Rgb color) {
    *out++ = {x0, y0, color.r, color.g, color.b, 1.0f};
    *out++ = {x1, y0, color.r, color.g, color.b, 1.0f};
    *out++ = {x1, y1, color.r, color.g, color.b, 1.0f};
    *out++ = {x0, y1, color.r, color.g, color.b, 1.0f};
}

size_t vertexCount(const GamepadDevice& device) {
    return device.numButtons * VERTICES_PER_BUTTON + device.numAxes * VERTICES_PER_AXIS;
}

size_t indexCount(const GamepadDevice& device) {
    return device.numButtons * INDEXES_PER_BUTTON + device.numAxes * INDEXES_PER_AXIS;
}

// Two triangles per quad of four consecutive vertices, for every quad of the strip.
std::vector<GLushort> stripIndexes(const GamepadDevice& device) {
    std::vector<GLushort> indexes;
    indexes.reserve(indexCount(device));
    size_t quadCount = vertexCount(device) / 4;
    for (size_t quad = 0; quad < quadCount; quad++) {
        // Quad 1 gives 4, 5, 6, 6, 7, 4. The indexes are 16 bits wide, so a strip can address at
        // most 65536 vertices.
        auto first = static_cast<GLushort>(quad * 4);
        for (GLushort corner : {0, 1, 2, 2, 3, 0}) {
            indexes.push_back(static_cast<GLushort>(first + corner));
        }
    }
    return indexes;
}

}  // namespace

std::unique_ptr<GamepadDetailView> GamepadDetailView::create(const GamepadDevice* device) {
    return std::make_unique<GamepadDetailView>(device);
}

GamepadDetailView::GamepadDetailView(const GamepadDevice* device)
    : device(device),
      width(static_cast<float>(device->numButtons) * BUTTON_PITCH + MARGIN +
            static_cast<float>(device->numAxes) * AXIS_PITCH),
      vertexBuffer_(GL_ARRAY_BUFFER, vertexCount(*device) * sizeof(StripVertex), nullptr,
                    GL_DYNAMIC_DRAW),
      indexBuffer_(GL_ELEMENT_ARRAY_BUFFER, indexCount(*device) * sizeof(GLushort),
                   stripIndexes(*device).data(), GL_STATIC_DRAW) {}

GamepadDetailView::MappableElement GamepadDetailView::mappableElementAtPosition(float x) const {
    uint32_t buttons = device->numButtons;
    uint32_t axes = device->numAxes;
    float buttonsEnd = static_cast<float>(buttons) * BUTTON_PITCH;
    if (x < 0.0f) {
        return buttons > 0 ? MappableElement{false, 0, 1} : MappableElement{true, 0, -1};
    }
    if (x < buttonsEnd) {
        auto index = static_cast<uint32_t>(x / BUTTON_PITCH);
        // x is at least 0 and below buttonsEnd, so there is a button and buttons - 1 cannot wrap;
        // min guards against a quotient rounded up at the end.
        return {false, std::min(index, buttons - 1), 1};
    }
    if (x < buttonsEnd + static_cast<float>(axes) * AXIS_PITCH) {
        float t = (x - buttonsEnd) / AXIS_PITCH;
        auto index = std::min(static_cast<uint32_t>(t), axes - 1);
        int32_t direction = std::fmod(t, 1.0f) < 0.5f ? -1 : 1;
        return {true, index, direction};
    }
    if (buttons > 0) {
        return {false, buttons - 1, 1};
    }
    return {true, axes > 0 ? axes - 1 : 0, 1};
}

void GamepadDetailView::draw(const Matrix& modelView) {
    size_t vertices = vertexCount(*device);
    if (vertices == 0) {
        return;
    }
    vertexBuffer_.bind();
    indexBuffer_.bind();
    auto* out = static_cast<StripVertex*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
    if (out != nullptr) {
        float e = MARGIN;
        for (uint32_t button = 0; button < device->numButtons; button++) {
            // A state list shorter than the device's count reads as not pressed here, and as 0,
            // the middle, for axes below.
            bool down = button < device->buttonStates.size() && device->buttonStates[button];
            writeQuad(out, e, 0.0f, e + CELL_SIZE, CELL_SIZE, FRAME);
            writeQuad(out, e + INSET, INSET, e + CELL_SIZE - INSET, CELL_SIZE - INSET, FRAME);
            writeQuad(out, e + INSET, INSET, e + CELL_SIZE - INSET, CELL_SIZE - INSET,
                      down ? LIT : DARK);
            e += BUTTON_PITCH;
        }
        for (uint32_t axis = 0; axis < device->numAxes; axis++) {
            float value = axis < device->axisStates.size() ? device->axisStates[axis] : 0.0f;
            float shift = value * AXIS_TRAVEL / 2.0f;
            writeQuad(out, e, 0.0f, e + AXIS_CELL_WIDTH, CELL_SIZE, FRAME);
            writeQuad(out, e + INSET, INSET, e + AXIS_CELL_WIDTH - INSET, CELL_SIZE - INSET, FRAME);
            writeQuad(out, e + INSET, INSET, e + AXIS_CELL_WIDTH - INSET, CELL_SIZE - INSET, DARK);
            writeQuad(out, e + INDICATOR_LEFT + shift, INSET, e + INDICATOR_RIGHT + shift,
                      CELL_SIZE - INSET, LIT);
            e += AXIS_PITCH;
        }
    }
    // writeQuad has moved `out` on, but it is null only when mapping failed; the strip is then not
    // drawn this time.
    bool mapped = out != nullptr;
    glUnmapBuffer(GL_ARRAY_BUFFER);
    if (mapped) {
        glVertexPointer(2, GL_FLOAT, sizeof(StripVertex), bufferOffset(0));
        // The colour starts after x and y, 8 bytes in; three components are read and the stride
        // steps over `a`.
        glColorPointer(3, GL_FLOAT, sizeof(StripVertex), bufferOffset(8));
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(modelView.m);
        // The null pointer means offset 0 in the index buffer, which must therefore still be
        // bound.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount(*device)), GL_UNSIGNED_SHORT,
                       nullptr);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    vertexBuffer_.unbind();
    indexBuffer_.unbind();
}
