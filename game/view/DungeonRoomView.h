#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>

#include "framework/BurlObject.h"
#include "framework/math/Matrix.h"
#include "game/view/GLBufferObject.h"

class DungeonRoomStateModel;
class GLFramebufferImage;
class GLTextureAtlas;
class ResourceManager;

// The tiles of one room, each a quad of its sprite from the room's tile atlas, all drawn with
// one call.
//
// A room's tiles never change, and filling the screen with magnified, filtered sprites is the
// dearest thing a software renderer does in a frame. So the view keeps a picture of the whole
// room at the scale it is shown at, drawn once, and copies the visible part of it into the
// frame. The copy lands on whole pixels: the room may sit up to half a pixel from where the
// quads would have put it. Whenever copying could show something the quads would not (a
// rotated or mirrored view, a multisampled target, a scissor, see-through tiles, a picture too
// large to keep) the view draws the quads instead.
class DungeonRoomView : public BurlObject {
  public:
    DungeonRoomStateModel* roomState;
    ResourceManager* resourceManager;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    // 16-bit indexes, or 32-bit ones for rooms of more than 16384 tiles.
    GLenum indexType = GL_UNSIGNED_SHORT;
    GLBufferObject vertexBuffer;
    GLBufferObject indexBuffer;
    // Null when the atlas failed to load; the room then draws nothing.
    GLTextureAtlas* atlas = nullptr;
    // Whether the room may be drawn from its kept picture; off, every frame draws the quads.
    bool keepsPicture = true;

    // The largest picture kept, in bytes.
    static constexpr size_t LARGEST_PICTURE_BYTES = size_t{64} << 20;

    DungeonRoomView(DungeonRoomStateModel* roomState, ResourceManager* resourceManager);
    static std::unique_ptr<DungeonRoomView> create(DungeonRoomStateModel* roomState,
                                                   ResourceManager* resourceManager) {
        return std::make_unique<DungeonRoomView>(roomState, resourceManager);
    }
    DungeonRoomView(const DungeonRoomView&) = delete;
    DungeonRoomView& operator=(const DungeonRoomView&) = delete;
    ~DungeonRoomView() override;

    // With clearFirst the frame is cleared to the clear colour before the room is drawn. Where
    // the room's picture is copied, only the viewport (the whole target) around the copy is
    // cleared: clearing under it would be a pass over pixels that the copy replaces.
    void draw(const Matrix& viewMatrix, bool clearFirst = false);

  private:
    // How the picture was drawn: it is redrawn when any of this changes.
    struct PictureLayout {
        float pixelsPerTileX = 0.0f;
        float pixelsPerTileY = 0.0f;
        GLsizei width = 0;
        GLsizei height = 0;
        // Kept top row first, for targets that store their rows that way.
        bool upsideDown = false;
        std::array<float, 4> clearColor = {};
        bool operator==(const PictureLayout&) const = default;
    };

    void drawTiles(const Matrix& viewMatrix) const;
    // Copies the visible part of the picture into the frame; false when the quads must be drawn.
    bool drawFromPicture(const Matrix& viewMatrix, bool clearFirst);
    bool preparePicture(const PictureLayout& layout);
    static void clearAround(const GLint viewport[4], GLint left, GLint bottom, GLint right,
                            GLint top);

    std::unique_ptr<GLFramebufferImage> picture_;
    PictureLayout pictureLayout_;
    // A layout whose picture could not be made, not to be tried again every frame.
    PictureLayout failedLayout_;
};
