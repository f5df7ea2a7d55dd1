#pragma once

#include <cstdint>
#include <vector>

#include "framework/math/Matrix.h"
#include "framework/math/Vector2f.h"
#include "graphics/TexturedVertex.h"

class GLTexture;
class ResourceManager;

// The symbol of each key colour (a circle, a triangle, a square, a diamond and so on, one per
// key id), drawn white with a dark rim over the key gem, along the crystal door and in the status
// bar, so that a key and its doors are told apart by shape as well as by colour.
//
// Symbols are collected with add() and drawn together by draw(). The texture is referenced
// through the resource manager for the painter's lifetime; without it nothing is drawn.
class KeySymbols {
  public:
    static constexpr const char* TEXTURE_NAME = "textures/key_symbols.json";
    // Key ids with a symbol: 0 to SYMBOL_COUNT - 1 (the ids that have a colour of their own).
    static constexpr int32_t SYMBOL_COUNT = 8;

    explicit KeySymbols(ResourceManager* resourceManager);
    ~KeySymbols();
    KeySymbols(const KeySymbols&) = delete;
    KeySymbols& operator=(const KeySymbols&) = delete;

    static bool hasSymbol(int32_t keyId) { return keyId >= 0 && keyId < SYMBOL_COUNT; }

    // Queues the symbol of `keyId` (nothing for an id without one) as a square of half side
    // `halfSize` around `centre`.
    void add(int32_t keyId, Vector2f centre, float halfSize);
    // Draws the queued symbols with `matrix` as the model-view matrix and empties the queue.
    void draw(const Matrix& matrix);
    size_t queued() const { return vertices_.size() / 4; }

  private:
    ResourceManager* resourceManager_;
    GLTexture* texture_ = nullptr;
    std::vector<TexturedVertex> vertices_;
    std::vector<uint16_t> indexes_;
};
