#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>

#include "framework/BurlObject.h"
#include "game/view/GLBufferObject.h"
#include "graphics/Matrix.h"

class DungeonRoomStateModel;
class GLTextureAtlas;
class ResourceManager;

// The tiles of one room, each a quad of its sprite from the room's tile atlas, all drawn with
// one call.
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

    DungeonRoomView(DungeonRoomStateModel* roomState, ResourceManager* resourceManager);
    static std::unique_ptr<DungeonRoomView> create(DungeonRoomStateModel* roomState,
                                                   ResourceManager* resourceManager) {
        return std::make_unique<DungeonRoomView>(roomState, resourceManager);
    }
    DungeonRoomView(const DungeonRoomView&) = delete;
    DungeonRoomView& operator=(const DungeonRoomView&) = delete;
    ~DungeonRoomView() override;

    void draw(const Matrix& viewMatrix);
};
