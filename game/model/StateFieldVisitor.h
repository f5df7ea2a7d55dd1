#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/Atom.h"
#include "framework/math/Vector2f.h"
#include "game/model/Rect4f.h"

class GameObjectModel;
class InventoryModel;

// Visits the fields that make up a game object's state, one call per field in a fixed order
// (GameObjectModel::visitFields). The same walk hashes a game, writes a save and reads one back, so
// a field added to that walk is hashed, saved and restored alike. A visitor that only reads the
// fields (a hasher, a writer) must not change them; a reader assigns them.
class StateFieldVisitor {
  public:
    virtual ~StateFieldVisitor() = default;

    virtual void field(const char* name, bool& value) = 0;
    virtual void field(const char* name, int32_t& value) = 0;
    virtual void field(const char* name, uint32_t& value) = 0;
    virtual void field(const char* name, float& value) = 0;
    // A count or list position.
    virtual void field(const char* name, size_t& value) = 0;
    virtual void field(const char* name, Vector2f& value) = 0;
    virtual void field(const char* name, Rect4f& value) = 0;
    // An atom, or none.
    virtual void field(const char* name, Atom& value) = 0;
    virtual void field(const char* name, std::vector<Vector2f>& values) = 0;
    virtual void field(const char* name, std::vector<int32_t>& values) = 0;
    // An inventory, or none.
    virtual void field(const char* name, std::unique_ptr<InventoryModel>& inventory) = 0;
    // Another object of the same room, or none.
    virtual void reference(const char* name, GameObjectModel*& object) = 0;

    // An enumeration, visited as its 32-bit value. A reader refuses a value above `highest`
    // (or below 0).
    template <class Enum>
    requires std::is_enum_v<Enum> &&
        (sizeof(Enum) == sizeof(int32_t)) void enumeration(const char* name, Enum& value,
                                                           int32_t highest) {
        int32_t number = static_cast<int32_t>(value);
        field(name, number);
        if (number < 0 || number > highest) {
            refuse(name);
            return;
        }
        value = static_cast<Enum>(number);
    }

  protected:
    // A reader's value that the field cannot hold; the default does nothing (writers never
    // produce one).
    virtual void refuse(const char* /*name*/) {}
};
