#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/BurlObject.h"
#include "game/view/GLBufferObject.h"

class GLBitmapFont;
class ItemConfirmation;
class ResourceManager;

// The pause menu drawn over the running game: the scene dimmed by a translucent black quad, the
// title "PAUSE" and the two items "Resume" (selection 0) and "End game" (selection 1), the
// selected one in orange; an item waiting to be chosen a second time asks ("End game? Press
// again"). The selection and the confirmation belong to the game; the view only reads them
// through the pointers it was given. Needs a current OpenGL context from creation to
// destruction.
class PauseScreenView : public BurlObject {
  public:
    // References the font "font.json" (released again by the destructor) and builds the quad.
    static std::unique_ptr<PauseScreenView> create(ResourceManager* resourceManager,
                                                   const int32_t* selection,
                                                   const ItemConfirmation* confirmation = nullptr);
    PauseScreenView(ResourceManager* resourceManager, const int32_t* selection,
                    const ItemConfirmation* confirmation);
    PauseScreenView(const PauseScreenView&) = delete;
    PauseScreenView& operator=(const PauseScreenView&) = delete;
    ~PauseScreenView() override;

    // Draws over whatever the projection shows: it expects the projection to span x from
    // -aspect to aspect and y from -1 to 1, as the gameplay view leaves it.
    virtual void draw();

    // A line under the menu that says why the game paused itself ("The gamepad ... was
    // unplugged"); empty for none.
    std::string note;

    // In the figures look the pause menu lets the game show through more and keeps off the
    // player: it stands on a panel in the half of the screen the player is not in. `playerY` is
    // the player's height on the screen (-1 at the bottom, 1 at the top).
    void standClearOf(float playerY) {
        clearOfPlayer_ = true;
        playerY_ = playerY;
    }

  private:
    GLBufferObject vertexBuffer_;
    GLBufferObject indexBuffer_;
    ResourceManager* resourceManager_;
    GLBitmapFont* font_;
    const int32_t* selection_;
    const ItemConfirmation* confirmation_;
    bool clearOfPlayer_ = false;
    float playerY_ = 0.0f;
};
