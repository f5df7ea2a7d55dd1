#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Atom.h"
#include "framework/BurlObject.h"
#include "framework/math/Vector2f.h"
#include "game/model/CompassDirection.h"

class DeserializationContext;
class SerializationContext;

// The room name of an exit that ends the game instead of leading to a room.
inline const Atom DUNGEON_COMPLETE_ROOM = Atom::fromString("__DUNGEON_COMPLETE__");

// Where a named exit leads: a room by its name (or DUNGEON_COMPLETE_ROOM) and the position the
// player is placed at there ((0, 0) for the completing exit).
struct DungeonExit {
    Atom name;
    Atom room;
    Vector2f position;
};

// The content of a dungeon file: which room files make up the dungeon, where the player starts
// and where each named exit leads.
//
// The document is one structure: "format_version" (1), "start" ("room", "position" {"x", "y"},
// "facing" by direction name), "rooms" (the room files' resource names) and "exits" (a
// dictionary from exit name to {"room", "position"}; a completing exit needs no position).
class DungeonModel : public BurlObject {
  public:
    static constexpr uint16_t FORMAT_VERSION = 1;

    // Name of the room the game starts in (a room file's "name").
    Atom startRoom;
    Vector2f startPosition;
    CompassDirection startFacing = CompassDirection::SOUTH;
    // Resource names of the room files, in file order.
    std::vector<std::string> roomFiles;
    // The exits in the order the reader delivered them.
    std::vector<DungeonExit> exits;

    DungeonModel() = default;
    static std::unique_ptr<DungeonModel> create() { return std::make_unique<DungeonModel>(); }
    ~DungeonModel() override = default;

    // A new model read from `context`, or null when the document is not a valid dungeon (the
    // context's status tells why; it stays 0 for a wrong format version).
    static std::unique_ptr<DungeonModel> deserialize(DeserializationContext& context);
    // Fills this model from `context`; on failure the model is left untouched.
    bool loadSerializedData(DeserializationContext& context);
    void serialize(SerializationContext& context) const;

    size_t roomCount() const { return roomFiles.size(); }
    size_t exitCount() const { return exits.size(); }
    // The first exit of that name, or null.
    const DungeonExit* findExit(Atom name) const;
};
