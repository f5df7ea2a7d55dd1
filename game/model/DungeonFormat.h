#pragma once

#include <cstdint>

#include "framework/math/Vector2f.h"
#include "game/model/Rect4f.h"

class DeserializationContext;
class SerializationContext;

// The pieces that the dungeon, room and colour map documents share.
namespace DungeonFormat {

// A point as a structure of "x" and "y".
Vector2f readPosition(DeserializationContext& context, const char* key);
void writePosition(SerializationContext& context, const char* key, Vector2f position);

// A rectangle as a structure of "left", "right", "bottom" and "top".
Rect4f readBounds(DeserializationContext& context, const char* key);
void writeBounds(SerializationContext& context, const char* key, Rect4f bounds);

// A rank as files give it: anything above 2 counts as 2.
constexpr int32_t clampRank(uint32_t rank) {
    return rank > 2 ? 2 : static_cast<int32_t>(rank);
}

}  // namespace DungeonFormat
