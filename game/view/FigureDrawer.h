#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/math/Matrix.h"
#include "game/view/FigureSheet.h"
#include "graphics/AtlasEntry.h"

class GLTextureAtlas;
class ResourceManager;

// Draws one creature's figure from the figure atlas: the frame's body in the creature's colour
// and its gear over it, a square of the figure's span centred on the matrix's origin with +y
// ahead. Holds a reference to the atlas while it lives.
class FigureDrawer {
  public:
    FigureDrawer(ResourceManager* resourceManager, std::string figure, bool boss);
    ~FigureDrawer();
    FigureDrawer(const FigureDrawer&) = delete;
    FigureDrawer& operator=(const FigureDrawer&) = delete;

    // The figure of a player class, and of an enemy kind (by its name in room files).
    static std::string playerFigure(int32_t playerClass);
    static std::string enemyFigure(int32_t enemyType);

    // False when the atlas or any of the figure's frames is missing: the caller then draws the
    // creature its classic way.
    bool ready() const { return ready_; }
    const std::string& figure() const { return figure_; }
    bool boss() const { return boss_; }
    // The side of the figure's picture in tiles.
    float span() const;

    // With blending on and the atlas's texture: the body in `bodyColor` (0xRRGGBBAA), the gear
    // in `gearColor`, both `scale` times the figure's span.
    void draw(const Matrix& matrix, FigureSheet::Frame frame, uint32_t bodyColor,
              uint32_t gearColor = 0xFFFFFFFF, float scale = 1.0f) const;

    // Draws the frame standing upright, `size` wide, centred on (x, y) of the projection in
    // force (the menus), in the creature's colour.
    void drawAt(float x, float y, float size, FigureSheet::Frame frame, uint32_t bodyColor) const;

    // Adds an atlas entry (a decoration, the glow) as a square of `size` tiles centred on
    // (x, y) in `color` to `vertices`, two triangles of (x, y, s, t, r, g, b, a); drawVertices
    // draws them all in one call with the texture, matrix and blend function in force.
    static void appendEntry(std::vector<float>& vertices, const AtlasEntry& entry, float x, float y,
                            float size, uint32_t color);
    static void drawVertices(const std::vector<float>& vertices, const Matrix& matrix);

  private:
    ResourceManager* resourceManager_;
    GLTextureAtlas* atlas_ = nullptr;
    std::string figure_;
    bool boss_;
    bool ready_ = false;
    // Body and gear of every frame, and the half width and height of each frame's pictures in
    // tiles.
    std::array<AtlasEntry, 2 * FigureSheet::FRAME_COUNT> entries_{};
    std::array<float, FigureSheet::FRAME_COUNT> halfWidths_{};
    std::array<float, FigureSheet::FRAME_COUNT> halfHeights_{};
};
