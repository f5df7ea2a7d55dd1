#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "framework/Atom.h"
#include "framework/math/Vector2f.h"
#include "game/model/Rect4f.h"

class DungeonRoomStateModel;
class GameObjectModel;

// Collects the exact state of rooms and objects (every field, floats by their bits, atoms by
// their texts, references between objects by list position, never by address) and reduces it
// to one 64-bit hash. Replays and tests compare games by it.
class GameStateHasher {
  public:
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void add(T value) {
        size_t at = bytes_.size();
        bytes_.resize(at + sizeof value);
        std::memcpy(bytes_.data() + at, &value, sizeof value);
    }
    void add(Atom atom);
    void add(Vector2f vector) {
        add(vector.x);
        add(vector.y);
    }
    void add(Rect4f rect) {
        add(rect.left);
        add(rect.right);
        add(rect.bottom);
        add(rect.top);
    }

    // The room's name, size, tiles and every object in list order.
    void addRoom(const DungeonRoomStateModel& room);
    // Every field of the object, whatever its class. `room` is the room holding it, through
    // which references to other objects are given as list positions.
    void addObject(const GameObjectModel& object, const DungeonRoomStateModel* room);

    uint64_t hash() const;
    // The bytes collected so far, and the hash of bytes collected in pieces: the hash of their
    // concatenation, as one hasher that collected them all would give.
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    static uint64_t hashOf(const std::vector<const std::vector<uint8_t>*>& pieces);

  private:
    std::vector<uint8_t> bytes_;
};
