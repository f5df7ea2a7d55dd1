#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/BurlObject.h"
#include "framework/math/Matrix.h"
#include "game/view/GLBufferObject.h"
#include "graphics/GLFramebufferImage.h"

class DungeonRoomStateModel;
class GLTextureAtlas;
class ResourceManager;

// The tiles of one room, each a quad of its sprite from the room's tile atlas, all drawn with
// one call.
//
// A room's tiles never change, and filling the screen with magnified, filtered sprites is the
// dearest thing a software renderer does in a frame. So the view keeps a picture of the room at
// the scale it is shown at and copies the visible part of it into the frame. The picture is
// kept in square pieces of PIECE_PIXELS, each drawn when it first comes into view: entering a
// room draws only the pieces the camera shows, whatever the room's size, and pieces long out of
// view are let go, so that what is kept stays within twice the viewport's area (or the pieces
// one frame shows, if that is more). The copy lands on whole pixels: the room may sit up to
// half a pixel from where the quads would have put it. Whenever copying could show something
// the quads would not (a rotated or mirrored view, a multisampled target, a scissor,
// see-through tiles) the view draws the quads instead.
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

    // The side of a piece of the kept picture, in pixels.
    static constexpr GLsizei PIECE_PIXELS = 256;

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
    //
    // `covered` says that the frame's room will hardly show (a fade nearly opaque over it): the
    // view then makes at most a fifth of the pieces in view in this frame and leaves the rest of
    // the room the clear colour, so that entering a room spreads the making of its picture over
    // the first frames of the fade instead of paying for all of it in one.
    void draw(const Matrix& viewMatrix, bool clearFirst = false, bool covered = false);

    // The bytes of the pieces of picture kept now.
    size_t keptPictureBytes() const;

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

    // One piece of the picture: column and row count pieces from the room's lower left corner.
    struct Piece {
        GLint column = 0;
        GLint row = 0;
        std::unique_ptr<GLFramebufferImage> image;
        // The frame that last showed it.
        uint64_t shownIn = 0;
    };

    // Draws the tiles of rows [firstRow, endRow) of the room (all of them by default).
    void drawTiles(const Matrix& viewMatrix, uint32_t firstRow = 0,
                   uint32_t endRow = UINT32_MAX) const;
    // Copies the visible part of the picture into the frame; false when the quads must be drawn.
    bool drawFromPicture(const Matrix& viewMatrix, bool clearFirst, bool covered);
    // The kept piece at (column, row) of the picture, or null.
    Piece* keptPiece(GLint column, GLint row);
    // The piece at (column, row) drawn now; null on failure.
    const GLFramebufferImage* makePiece(GLint column, GLint row);
    // Lets go of the pieces shown longest ago beyond what the viewport's area allows.
    void letGoOfPieces(size_t shownNow, const GLint viewport[4]);
    static void clearAround(const GLint viewport[4], GLint left, GLint bottom, GLint right,
                            GLint top);

    std::vector<Piece> pieces_;
    PictureLayout pictureLayout_;
    // A layout whose pieces could not be made, not to be tried again every frame.
    PictureLayout failedLayout_;
    uint64_t frame_ = 0;
};
