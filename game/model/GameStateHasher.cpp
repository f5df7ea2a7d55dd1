/*
 * Turns game state into one flat byte sequence and hashes that at the end. addRoom writes the
 * room's own data and then hands each object to addObject, whose visitor receives the fields from
 * the object's visitFields walk and appends them to the same buffer. Field names are ignored, so
 * only values and their order count: reordering a walk changes the hash even when the state is the
 * same.
 */
#include "game/model/GameStateHasher.h"

#include "framework/Lookup3.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameObjectModel.h"
#include "game/model/InventoryModel.h"
#include "game/model/StateFieldVisitor.h"

namespace {

// Adds each visited field's bytes; references between objects as list positions in `room`.
class HashingVisitor : public StateFieldVisitor {
  public:
    HashingVisitor(GameStateHasher& hasher, const DungeonRoomStateModel* room)
        : hasher_(hasher), room_(room) {}

    void field(const char*, bool& value) override { hasher_.add(value); }
    void field(const char*, int32_t& value) override { hasher_.add(value); }
    void field(const char*, uint32_t& value) override { hasher_.add(value); }
    void field(const char*, float& value) override { hasher_.add(value); }
    // Widened to 64 bits so that the number of bytes does not depend on the platform's size_t.
    void field(const char*, size_t& value) override { hasher_.add(static_cast<uint64_t>(value)); }
    void field(const char*, Vector2f& value) override { hasher_.add(value); }
    void field(const char*, Rect4f& value) override { hasher_.add(value); }
    void field(const char*, Atom& value) override { hasher_.add(value); }
    void field(const char*, std::vector<Vector2f>& values) override {
        // The length goes first so that neighbouring lists cannot run together: without it, lists
        // of 1 and 2 points would give the same bytes as lists of 2 and 1.
        hasher_.add(static_cast<uint64_t>(values.size()));
        for (Vector2f value : values) {
            hasher_.add(value);
        }
    }
    void field(const char*, std::vector<int32_t>& values) override {
        hasher_.add(static_cast<uint64_t>(values.size()));
        for (int32_t value : values) {
            hasher_.add(value);
        }
    }
    void field(const char*, std::unique_ptr<InventoryModel>& inventory) override {
        // All bits set marks a missing inventory, which keeps it distinct from an empty one, whose
        // count is 0.
        hasher_.add(inventory != nullptr ? static_cast<uint64_t>(inventory->itemCount()) : ~0ull);
        if (inventory != nullptr) {
            for (const InventoryItem& item : inventory->items) {
                hasher_.add(item.type);
                hasher_.add(item.value);
            }
        }
    }
    void reference(const char*, GameObjectModel*& object) override {
        // Stays -1 for a null reference, for a walk without a room, and for an object that is not
        // in the room's list.
        int64_t position = -1;
        if (room_ != nullptr && object != nullptr) {
            for (size_t index = 0; index < room_->objectCount(); index++) {
                if (room_->objectAtIndex(index) == object) {
                    position = static_cast<int64_t>(index);
                    break;
                }
            }
        }
        hasher_.add(position);
    }

  private:
    GameStateHasher& hasher_;
    const DungeonRoomStateModel* room_;
};

}  // namespace

void GameStateHasher::add(Atom atom) {
    std::string_view text = atom.view();
    // The length separates adjacent texts, so "ab" then "c" differs from "a" then "bc". An unset
    // atom gets all bits set instead of a length, so it differs from an empty text with length 0.
    add(atom ? static_cast<uint64_t>(text.size()) : ~0ull);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void GameStateHasher::addRoom(const DungeonRoomStateModel& room) {
    add(room.name);
    add(room.width);
    add(room.height);
    for (const DungeonTile& tile : room.tiles) {
        add(tile.type);
        add(tile.name);
    }
    add(static_cast<uint64_t>(room.objectCount()));
    for (size_t index = 0; index < room.objectCount(); index++) {
        addObject(*room.objectAtIndex(index), &room);
    }
}

void GameStateHasher::addObject(const GameObjectModel& object, const DungeonRoomStateModel* room) {
    // The walk only reads the fields it is given.
    HashingVisitor visitor(*this, room);
    const_cast<GameObjectModel&>(object).visitFields(visitor);
}

uint64_t GameStateHasher::hash() const {
    uint32_t primary = 0;
    uint32_t secondary = 0;
    // The two words are seeds on entry and results on return, so they must start from the same
    // values each time for equal bytes to give equal hashes.
    hashlittle2(bytes_.data(), bytes_.size(), &primary, &secondary);
    return (static_cast<uint64_t>(primary) << 32) | secondary;
}
