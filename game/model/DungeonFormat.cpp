/*
 * Maps points and rectangles to keyed structures of floats, so that the documents sharing them
 * agree on one layout. Each writer gives the same field names in the same order as its reader, and
 * a change to one needs the same change to the other.
 */
#include "game/model/DungeonFormat.h"

#include "serialization/DeserializationContext.h"
#include "serialization/SerializationContext.h"

namespace DungeonFormat {

// A null key is passed for an element of an array, as patrol routes do. Failed reads are not
// noticed here, so the caller must check context.status before it uses the result.
Vector2f readPosition(DeserializationContext& context, const char* key) {
    Vector2f position;
    context.beginStructure(key);
    position.x = context.readFloat("x");
    position.y = context.readFloat("y");
    context.endStructure();
    return position;
}

void writePosition(SerializationContext& context, const char* key, Vector2f position) {
    context.beginStructure(key);
    context.writeFloat("x", position.x);
    context.writeFloat("y", position.y);
    context.endStructure();
}

Rect4f readBounds(DeserializationContext& context, const char* key) {
    Rect4f bounds;
    context.beginStructure(key);
    bounds.left = context.readFloat("left");
    bounds.right = context.readFloat("right");
    bounds.bottom = context.readFloat("bottom");
    bounds.top = context.readFloat("top");
    context.endStructure();
    return bounds;
}

void writeBounds(SerializationContext& context, const char* key, Rect4f bounds) {
    context.beginStructure(key);
    context.writeFloat("left", bounds.left);
    context.writeFloat("right", bounds.right);
    context.writeFloat("bottom", bounds.bottom);
    context.writeFloat("top", bounds.top);
    context.endStructure();
}

}  // namespace DungeonFormat
