#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>

#include "game/view/GLBufferObject.h"
#include "game/view/HealthBar.h"
#include "game/view/MovingEntityView.h"

class PlayerModel;

// The player: a disc in the colours of its class and state inside a white ring that no enemy
// has, the class's own marker (the duelist's raised shield, the spy's alert marks, the ranger's
// lock), a health bar above it, and the sounds of everything the player does. In the figures
// look the disc is the class's figure, standing, walking, striking or flinching as the player
// does, on the same white ring.
class PlayerView : public MovingEntityView {
  public:
    // The colours a class is drawn in (0xRRGGBBAA), also by its ghost.
    static uint32_t classFillColor(int32_t playerClass);
    static uint32_t classOutlineColor(int32_t playerClass);
    // The white ring around the player's disc and its dark outer edge, in tiles.
    static constexpr float RING_WIDTH = 0.0625f;
    static constexpr float RING_EDGE = 0.03125f;

    HealthBar healthBar;
    // The marker of the player's class, when it has one.
    GLBufferObject classOverlayVertexBuffer;
    GLBufferObject classOverlayIndexBuffer;

    explicit PlayerView(PlayerModel* player);
    static std::unique_ptr<PlayerView> create(PlayerModel* player) {
        return std::make_unique<PlayerView>(player);
    }
    ~PlayerView() override;

    // Chooses fillColor and outlineColor from the player's class and state.
    void updateColors();

    void draw(double interval, const Matrix& viewMatrix) override;

    // Seconds an attack or a shot shows on the figure.
    static constexpr double ATTACK_SECONDS = 0.2;
    // The figure's frame now, from the player's state and what it did last.
    FigureSheet::Frame figureFrame();

  private:
    struct Overlay {
        GLenum mode = GL_TRIANGLES;
        GLsizei indexCount = 0;
        uint32_t color = 0;
        GLsizei vertexCount = 0;
    };

    PlayerModel* player() const;
    // Whether the class marker shows this frame.
    bool overlayVisible() const;
    void drawOverlay(const Matrix& entityMatrix) const;
    void drawFigure(const Matrix& entityMatrix);

    static bool playNamedSound(Atom eventID, void* eventData, void* context);
    static bool playerHit(Atom eventID, void* eventData, void* context);
    static bool attacked(Atom eventID, void* eventData, void* context);

    Overlay overlay_;
    // The sound of the class's attack; null for classes whose attack makes none here.
    const char* attackSound_ = nullptr;
    // View time of the last attack or shot; negative before the first.
    double lastAttack_ = -1.0;
};
