#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/math/Matrix.h"

class GameObjectModel;

// The colours of the eight key ids (0xRRGGBBAA) that pair keys with crystal doors.
inline constexpr uint32_t KEY_COLORS[8] = {0x63BBDEFF, 0x9D70FFFF, 0xD1FF70FF, 0x70FF9DFF,
                                           0xDDB700FF, 0xDFDFDFFF, 0x3F3F3FFF, 0xD63911FF};

// The colour of a key id; white for ids outside 0 to 7.
uint32_t keyColor(int32_t keyId);

// Sets the current OpenGL colour from 0xRRGGBBAA.
inline void setColor(uint32_t rgba) {
    glColor4ub(static_cast<GLubyte>(rgba >> 24), static_cast<GLubyte>(rgba >> 16),
               static_cast<GLubyte>(rgba >> 8), static_cast<GLubyte>(rgba));
}

// glDrawElements with every vertex in one colour (0xRRGGBBAA), handed over as a colour array of
// `vertexCount` entries rather than as the current colour. A software renderer rebuilds its
// vertex processing whenever the current colour changes between two draws, which costs far
// more than the draw itself when most draws have colours of their own; the arrays of the draw
// (and the bound array buffer) are left as they were.
void drawElementsInColor(uint32_t rgba, GLsizei vertexCount, GLenum mode, GLsizei count,
                         GLenum type, const void* indexes);

// Something the gameplay view draws each frame, in ascending draw order: the view of one room
// object, or a short-lived effect without a model. A view whose `finished` flag is set is
// disposed by the gameplay view.
//
// A view keeps watching its model for destruction: once the model is gone `model` becomes null,
// the view draws nothing more and leaves the dead object's dispatcher alone.
class GameObjectView : public BurlObject {
  public:
    GameObjectModel* model;
    // Lower is drawn first, underneath.
    int32_t drawOrder = 0;
    bool finished = false;

    explicit GameObjectView(GameObjectModel* model);
    static std::unique_ptr<GameObjectView> create(GameObjectModel* model) {
        return std::make_unique<GameObjectView>(model);
    }
    GameObjectView(const GameObjectView&) = delete;
    GameObjectView& operator=(const GameObjectView&) = delete;
    ~GameObjectView() override;

    // Draws one frame; `interval` is the seconds of game time since the last frame (0 while
    // paused) and `viewMatrix` the camera's.
    virtual void draw(double interval, const Matrix& viewMatrix);

  private:
    bool modelDisposed(Atom eventID, void* eventData);
};
