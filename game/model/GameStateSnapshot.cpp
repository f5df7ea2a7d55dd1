/*
 * Turns the state of a game into a JSON tree and back. Both ways use the same walk over an
 * object's fields, visitFields: one visitor adds a member for a field, the other assigns the field
 * from the member of that name, so names and kinds have to agree between the two. write refuses a
 * game without a player in a room or with a sword swing under way. read needs a model whose rooms
 * are already built from the dungeon; it reads and checks into separate lists first and touches
 * the model after the last check, so a refused snapshot leaves the game as it was.
 */
#include "game/model/GameStateSnapshot.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "game/model/DungeonCheck.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/GameObjectFields.h"
#include "game/model/GameStateModel.h"
#include "game/model/InventoryModel.h"
#include "game/model/PlayerModel.h"
#include "game/model/RoomExitModel.h"
#include "game/model/StateFieldVisitor.h"
#include "serialization/JSONMembers.h"

namespace {

// Lists in a snapshot longer than this are refused (a patrol route, a path, an inventory, a
// room's objects).
constexpr size_t LIST_LIMIT = 65536;

// The order of the values is the format: readFloats assigns them by position, so a change here
// needs the same change in the reading visitor.
JSONNode numberArray(std::initializer_list<float> values) {
    JSONNode array(JSON_TYPE_ARRAY);
    for (float value : values) {
        array.subitems.push_back(JSONNode::makeNumber(static_cast<double>(value)));
    }
    return array;
}

// Writes each visited field as a member of one JSON object.
class WritingVisitor : public StateFieldVisitor {
  public:
    // Keeps references to the object and the room, so both must outlive the visitor. The room may
    // be null; it serves just to turn references into positions.
    WritingVisitor(JSONNode& object, const DungeonRoomStateModel* room)
        : object_(object), room_(room) {}

    void field(const char* name, bool& value) override {
        JSONMembers::add(object_, name, JSONNode::makeBoolean(value));
    }
    void field(const char* name, int32_t& value) override { number(name, value); }
    void field(const char* name, uint32_t& value) override { number(name, value); }
    void field(const char* name, float& value) override { number(name, value); }
    void field(const char* name, size_t& value) override {
        number(name, static_cast<double>(value));
    }
    void field(const char* name, Vector2f& value) override {
        JSONMembers::add(object_, name, numberArray({value.x, value.y}));
    }
    void field(const char* name, Rect4f& value) override {
        JSONMembers::add(object_, name,
                         numberArray({value.left, value.right, value.bottom, value.top}));
    }
    // An unset atom becomes null rather than an empty string, which the reading visitor refuses.
    void field(const char* name, Atom& value) override {
        JSONMembers::add(object_, name,
                         value ? JSONNode::makeString(std::string(value.view())) : JSONNode());
    }
    void field(const char* name, std::vector<Vector2f>& values) override {
        JSONNode array(JSON_TYPE_ARRAY);
        for (Vector2f value : values) {
            array.subitems.push_back(numberArray({value.x, value.y}));
        }
        JSONMembers::add(object_, name, std::move(array));
    }
    void field(const char* name, std::vector<int32_t>& values) override {
        JSONNode array(JSON_TYPE_ARRAY);
        for (int32_t value : values) {
            array.subitems.push_back(JSONNode::makeNumber(value));
        }
        JSONMembers::add(object_, name, std::move(array));
    }
    // Keeps no inventory (null) apart from an empty one (an empty array). An item becomes a pair:
    // type 2 with value 5 is written as [2,5].
    void field(const char* name, std::unique_ptr<InventoryModel>& inventory) override {
        if (inventory == nullptr) {
            JSONMembers::add(object_, name, JSONNode());
            return;
        }
        JSONNode array(JSON_TYPE_ARRAY);
        for (const InventoryItem& item : inventory->items) {
            JSONNode pair(JSON_TYPE_ARRAY);
            pair.subitems.push_back(JSONNode::makeNumber(item.type));
            pair.subitems.push_back(JSONNode::makeNumber(item.value));
            array.subitems.push_back(std::move(pair));
        }
        JSONMembers::add(object_, name, std::move(array));
    }
    // Writes a reference as the position of the object in the room's list, as a pointer means
    // nothing in a file. The third object gives 2; a null reference, an object outside the room or
    // a missing room gives -1.
    void reference(const char* name, GameObjectModel*& object) override {
        double position = -1;
        for (size_t index = 0; room_ != nullptr && index < room_->objectCount(); index++) {
            if (room_->objectAtIndex(index) == object) {
                position = static_cast<double>(index);
            }
        }
        number(name, position);
    }

  private:
    void number(const char* name, double value) {
        JSONMembers::add(object_, name, JSONNode::makeNumber(value));
    }

    JSONNode& object_;
    const DungeonRoomStateModel* room_;
};

// Assigns each visited field from the member of that name. A member that is missing leaves
// the field as the object was made (a field that a newer game added); a member of the wrong
// kind or out of range refuses the object.
class ReadingVisitor : public StateFieldVisitor {
  public:
    // Holds references to the JSON object and the room without copying them. The room is used for
    // its size, which limits tile indexes.
    ReadingVisitor(const JSONNode& object, const DungeonRoomStateModel& room)
        : object_(object), room_(room) {}

    // A refusal shows as a text in failure_, so refuse must never store an empty one.
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }

    void field(const char* name, bool& value) override {
        if (const JSONNode* node = member(name)) {
            if (node->type != JSON_TYPE_BOOLEAN) {
                refuse(name);
                return;
            }
            value = node->boolean;
        }
    }
    void field(const char* name, int32_t& value) override {
        integer(name, value, -NUMBER_LIMIT_INT, NUMBER_LIMIT_INT);
    }
    void field(const char* name, uint32_t& value) override {
        integer(name, value, 0, NUMBER_LIMIT_INT);
    }
    void field(const char* name, size_t& value) override {
        integer(name, value, 0, NUMBER_LIMIT_INT);
    }
    void field(const char* name, float& value) override {
        if (const JSONNode* node = member(name)) {
            readFloat(name, *node, value);
        }
    }
    void field(const char* name, Vector2f& value) override {
        if (const JSONNode* node = member(name)) {
            readFloats(name, *node, {&value.x, &value.y});
        }
    }
    void field(const char* name, Rect4f& value) override {
        if (const JSONNode* node = member(name)) {
            readFloats(name, *node, {&value.left, &value.right, &value.bottom, &value.top});
        }
    }
    void field(const char* name, Atom& value) override {
        if (const JSONNode* node = member(name)) {
            if (node->type == JSON_TYPE_NULL) {
                value = Atom();
            } else if (node->type == JSON_TYPE_STRING && !node->string.empty()) {
                // An empty string does not get here: an unset atom has null as its one written
                // form.
                value = Atom::fromString(node->string);
            } else {
                refuse(name);
            }
        }
    }
    void field(const char* name, std::vector<Vector2f>& values) override {
        const JSONNode* node = list(name);
        if (node == nullptr) {
            return;
        }
        // Filled aside and moved in at the end. After a failure the loop stops, and the partly
        // read list does no harm because readObject drops the whole object.
        std::vector<Vector2f> read(node->count());
        for (size_t index = 0; index < read.size() && !failed(); index++) {
            readFloats(name, node->subitems[index], {&read[index].x, &read[index].y});
        }
        values = std::move(read);
    }
    void field(const char* name, std::vector<int32_t>& values) override {
        const JSONNode* node = list(name);
        if (node == nullptr) {
            return;
        }
        // Tile indexes of the room.
        const double tileCount = static_cast<double>(room_.width) * room_.height;
        std::vector<int32_t> read;
        for (const JSONNode& item : node->subitems) {
            // Written as negated comparisons so that a NaN, for which each comparison is false, is
            // refused too.
            if (item.type != JSON_TYPE_NUMBER || !(item.number >= 0.0) ||
                !(item.number < tileCount) || item.number != std::floor(item.number)) {
                refuse(name);
                return;
            }
            read.push_back(static_cast<int32_t>(item.number));
        }
        values = std::move(read);
    }
    void field(const char* name, std::unique_ptr<InventoryModel>& inventory) override {
        const JSONNode* node = member(name);
        if (node == nullptr) {
            return;
        }
        // Null has to be handled before list is called, which would refuse it as something other
        // than an array.
        if (node->type == JSON_TYPE_NULL) {
            inventory.reset();
            return;
        }
        node = list(name);
        if (node == nullptr) {
            return;
        }
        auto read = InventoryModel::create();
        for (const JSONNode& pair : node->subitems) {
            uint32_t type = 0;
            uint32_t value = 0;
            // The count is tested before the items are indexed; a pair that is too short would
            // otherwise be read past its end. On a refusal the inventory of the object stays as it
            // was, since the new one is moved in after the loop.
            if (pair.type != JSON_TYPE_ARRAY || pair.count() != 2 ||
                !integerOf(pair.subitems[0], type, 0, INVENTORY_ITEM_KEY) ||
                !integerOf(pair.subitems[1], value, 0, NUMBER_LIMIT_INT)) {
                refuse(name);
                return;
            }
            read->items.push_back(InventoryItem{type, value});
        }
        inventory = std::move(read);
    }
    void reference(const char* name, GameObjectModel*&) override {
        // Objects that refer to others (sword swings) are not restored.
        refuse(name);
    }

  protected:
    // Keeps the first refusal. The walk goes on after it, so later fields may be refused as well,
    // but the message names the field where the trouble began.
    void refuse(const char* name) override {
        if (failure_.empty()) {
            failure_ = std::string("field \"") + name + "\" cannot be read";
        }
    }

  private:
    // The largest int32_t. It also fits uint32_t and size_t, so the cast in integerOf cannot
    // overflow for any of the three.
    static constexpr double NUMBER_LIMIT_INT = 2147483647.0;

    // Returns null for a missing member, which callers take as "leave the field alone", not as a
    // failure. The pointer leads into object_ and lives as long as it does.
    const JSONNode* member(const char* name) const {
        size_t index = object_.subitemIndexForKey(name);
        return index == JSON_SUBITEM_NOT_FOUND ? nullptr : &object_.subitems[index];
    }
    // Null means either that the member is missing or that it was refused. Callers return in both
    // cases and need not tell them apart, because a refusal is already recorded in failure_.
    const JSONNode* list(const char* name) {
        const JSONNode* node = member(name);
        if (node != nullptr && (node->type != JSON_TYPE_ARRAY || node->count() > LIST_LIMIT)) {
            refuse(name);
            return nullptr;
        }
        return node;
    }
    // The range is tested before the cast, as casting a double that does not fit is undefined. A
    // whole 3.0 becomes 3; 3.5, a NaN or a number out of range returns false and leaves value
    // unchanged.
    template <class Integer>
    static bool integerOf(const JSONNode& node, Integer& value, double lowest, double highest) {
        if (node.type != JSON_TYPE_NUMBER || !(node.number >= lowest) ||
            !(node.number <= highest) || node.number != std::floor(node.number)) {
            return false;
        }
        value = static_cast<Integer>(node.number);
        return true;
    }
    template <class Integer>
    void integer(const char* name, Integer& value, double lowest, double highest) {
        if (const JSONNode* node = member(name)) {
            if (!integerOf(*node, value, lowest, highest)) {
                refuse(name);
            }
        }
    }
    // A NaN fails the comparison and is refused. The limit is applied to the double, before it is
    // narrowed to a float.
    void readFloat(const char* name, const JSONNode& node, float& value) {
        if (node.type != JSON_TYPE_NUMBER ||
            !(std::fabs(node.number) <= GameStateSnapshot::NUMBER_LIMIT)) {
            refuse(name);
            return;
        }
        value = static_cast<float>(node.number);
    }
    // The count must match exactly: two numbers for a point, four for a rectangle. A longer array
    // is refused, not cut short.
    void readFloats(const char* name, const JSONNode& node, std::initializer_list<float*> values) {
        if (node.type != JSON_TYPE_ARRAY || node.count() != values.size()) {
            refuse(name);
            return;
        }
        size_t index = 0;
        for (float* value : values) {
            readFloat(name, node.subitems[index++], *value);
        }
    }

    const JSONNode& object_;
    const DungeonRoomStateModel& room_;
    std::string failure_;
};

// Returns false whatever happens, so that a bool function can refuse in one statement. Callers
// that return a pointer or an optional ignore the result and return their own empty value.
bool fail(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return false;
}

// The cast is needed because the one walk serves reading as well and hands out fields by mutable
// reference. The writing visitor has to leave them unchanged, or saving would alter the game.
JSONNode writeObject(const GameObjectModel& object, const DungeonRoomStateModel* room) {
    JSONNode node(JSON_TYPE_OBJECT);
    WritingVisitor visitor(node, room);
    // The walk only reads the fields it is given.
    const_cast<GameObjectModel&>(object).visitFields(visitor);
    return node;
}

// A sword swing follows its owner; none is left when the player has just entered a room.
bool savable(const GameObjectModel& object) {
    return object.type != GAME_OBJECT_TYPE_SWORD_SWING;
}

// Writes the objects in list order. That order carries meaning: player_index counts into it, and
// read restores the objects in the same order.
JSONNode writeObjects(const DungeonRoomStateModel& room) {
    JSONNode objects(JSON_TYPE_ARRAY);
    for (size_t index = 0; index < room.objectCount(); index++) {
        objects.subitems.push_back(writeObject(*room.objectAtIndex(index), &room));
    }
    return objects;
}

// The subtype that picks an object's class: the enemy type or the player class.
int32_t subtypeOf(const JSONNode& object, GameObjectType type) {
    const char* name = type == GAME_OBJECT_TYPE_ENEMY    ? "enemy_type"
                       : type == GAME_OBJECT_TYPE_PLAYER ? "player_class"
                                                         : nullptr;
    if (name == nullptr) {
        return 0;
    }
    const JSONNode* node = JSONMembers::find(object, name, JSON_TYPE_NUMBER);
    return node != nullptr && node->number >= 0.0 && node->number <= 1000.0
               ? static_cast<int32_t>(node->number)
               : -1;
}

// Works in three steps: the type and subtype pick the class of a blank object, the walk fills its
// fields, and the object then checks itself. The type must be found ahead of the walk, since there
// is nothing to walk before the object exists. The result is not yet in the room's list; the
// caller owns it.
std::unique_ptr<GameObjectModel> readObject(const JSONNode& node, DungeonRoomStateModel& room,
                                            std::string* error) {
    const JSONNode* typeNode = JSONMembers::find(node, "type", JSON_TYPE_NUMBER);
    // The range test also keeps the cast below defined for huge numbers.
    if (typeNode == nullptr || !(typeNode->number >= 0.0 && typeNode->number <= 1000.0)) {
        fail(error, "an object without a type");
        return nullptr;
    }
    const auto type = static_cast<GameObjectType>(static_cast<int32_t>(typeNode->number));
    std::unique_ptr<GameObjectModel> object =
        GameObjectFields::createBlank(type, subtypeOf(node, type), &room);
    if (object == nullptr) {
        fail(error, "an object of a kind this game does not know");
        return nullptr;
    }
    ReadingVisitor visitor(node, room);
    object->visitFields(visitor);
    if (visitor.failed()) {
        fail(error, visitor.failure());
        return nullptr;
    }
    // The walk may have written the type as well, so it is compared with the one that chose the
    // class. An object with another type would later be cast to the wrong class.
    if (object->type != type || !object->consistent()) {
        fail(error, "an object whose fields do not fit together");
        return nullptr;
    }
    return object;
}

// Appends the objects in the order of the list, which checkRestoredRoom relies on to match them
// with their JSON. On failure the objects read so far stay in the vector; read gives up then and
// drops them.
bool readObjects(const JSONNode* list, DungeonRoomStateModel& room,
                 std::vector<std::unique_ptr<GameObjectModel>>& objects, std::string* error) {
    if (list == nullptr || list->count() > LIST_LIMIT) {
        return fail(error, "a room without its list of objects");
    }
    for (const JSONNode& node : list->subitems) {
        std::unique_ptr<GameObjectModel> object = readObject(node, room, error);
        if (object == nullptr) {
            // Puts the room in front of the reason readObject has just stored, as in: room "Hall":
            // an object without a type.
            if (error != nullptr) {
                *error = "room \"" + std::string(room.name.view()) + "\": " + *error;
            }
            return false;
        }
        objects.push_back(std::move(object));
    }
    return true;
}

// Takes ownership of the new objects. The old ones are removed from the end, so the index stays
// right as the list shrinks; the new ones are added in order to keep the positions that the
// snapshot counts by.
void replaceObjects(DungeonRoomStateModel& room,
                    std::vector<std::unique_ptr<GameObjectModel>> objects) {
    while (room.objectCount() > 0) {
        room.removeObjectAtIndex(room.objectCount() - 1);
    }
    for (std::unique_ptr<GameObjectModel>& object : objects) {
        room.addObject(std::move(object));
    }
}

}  // namespace

namespace GameStateSnapshot {

// Builds the whole tree or returns nothing, with the reason in *error when error is given. The
// model is not changed.
std::optional<JSONNode> write(const GameStateModel& model, std::string* error) {
    if (model.currentRoomState == nullptr || model.player == nullptr ||
        model.savedRoomState == nullptr || model.savedPlayer == nullptr) {
        fail(error, "the game has no player in a room");
        return std::nullopt;
    }
    JSONNode snapshot(JSON_TYPE_OBJECT);
    JSONNode roomList(JSON_TYPE_ARRAY);
    for (const std::unique_ptr<DungeonRoomStateModel>& room : model.roomStates) {
        // The room is checked before its objects are written: a sword swing could be written but
        // not restored, so the save is refused here and not when it is loaded.
        for (size_t index = 0; index < room->objectCount(); index++) {
            if (!savable(*room->objectAtIndex(index))) {
                fail(error, "a sword swing is in mid-stroke");
                return std::nullopt;
            }
        }
        JSONNode entry(JSON_TYPE_OBJECT);
        JSONMembers::add(entry, "name", JSONNode::makeString(std::string(room->name.view())));
        JSONMembers::add(entry, "objects", writeObjects(*room));
        roomList.subitems.push_back(std::move(entry));
    }
    // The saved room is a separate object that the loop above does not cover, so it needs its own
    // check.
    for (size_t index = 0; index < model.savedRoomState->objectCount(); index++) {
        if (!savable(*model.savedRoomState->objectAtIndex(index))) {
            fail(error, "a sword swing is in mid-stroke");
            return std::nullopt;
        }
    }
    // Stays -1 when the player is not in the list of the current room; read refuses a negative
    // index.
    double playerIndex = -1;
    for (size_t index = 0; index < model.currentRoomState->objectCount(); index++) {
        if (model.currentRoomState->objectAtIndex(index) == model.player) {
            playerIndex = static_cast<double>(index);
        }
    }
    JSONMembers::add(snapshot, "rooms", std::move(roomList));
    JSONMembers::add(snapshot, "current_room",
                     JSONNode::makeString(std::string(model.currentRoomState->name.view())));
    JSONMembers::add(snapshot, "player_index", JSONNode::makeNumber(playerIndex));
    // Null stands for no pending exit. read looks for a string here, so a null leaves its exit
    // name unset.
    JSONMembers::add(snapshot, "pending_exit",
                     model.pendingExitName
                         ? JSONNode::makeString(std::string(model.pendingExitName.view()))
                         : JSONNode());
    JSONMembers::add(snapshot, "saved_room", writeObjects(*model.savedRoomState));
    // The saved player is written without a room, so any reference it held would come out as -1.
    JSONMembers::add(snapshot, "saved_player", writeObject(*model.savedPlayer, nullptr));
    return snapshot;
}

namespace {

// Whether an object of this kind stands on the floor (a creature or a pickup), rather than
// flying over it or filling a doorway.
bool stands(GameObjectType type) {
    return type == GAME_OBJECT_TYPE_PLAYER || type == GAME_OBJECT_TYPE_ENEMY ||
           type == GAME_OBJECT_TYPE_HEAL_POWERUP || type == GAME_OBJECT_TYPE_DUNGEON_KEY ||
           type == GAME_OBJECT_TYPE_RANK_UP_POWERUP;
}

DungeonCheck::Map mapOf(const DungeonRoomStateModel& room) {
    return {room.width, room.height, room.tiles};
}

// A restored room holds what the dungeon check lets a loaded one hold: no more enemies and
// objects than its limits, every object inside the map and every creature and pickup out of its
// walls, and the very exits the dungeon gave the room.
bool checkRestoredRoom(const JSONNode& list,
                       const std::vector<std::unique_ptr<GameObjectModel>>& objects,
                       const DungeonRoomStateModel& built, std::string* error) {
    // The room passed as built must still hold the objects the dungeon gave it, as its exits are
    // the measure for the restored ones. This check therefore has to run before replaceObjects.
    const std::string where = "room \"" + std::string(built.name.view()) + "\"";
    size_t enemies = 0;
    for (const std::unique_ptr<GameObjectModel>& object : objects) {
        enemies += object->type == GAME_OBJECT_TYPE_ENEMY ? 1 : 0;
    }
    constexpr size_t OBJECT_LIMIT = DungeonCheck::MAX_ENEMIES_PER_ROOM +
                                    DungeonCheck::MAX_OBJECTS_PER_ROOM +
                                    DungeonCheck::MAX_EXITS_PER_ROOM + 1;
    // Both limits are inclusive: a room with exactly MAX_ENEMIES_PER_ROOM enemies passes, one more
    // is refused.
    if (enemies > DungeonCheck::MAX_ENEMIES_PER_ROOM || objects.size() > OBJECT_LIMIT) {
        return fail(error, where + " holds " + std::to_string(enemies) + " enemies and " +
                               std::to_string(objects.size()) +
                               " objects, more than a room may hold");
    }
    const DungeonCheck::Map map = mapOf(built);
    // The objects were read from the list's items, in order.
    for (size_t index = 0; index < objects.size() && index < list.count(); index++) {
        // The position is taken from the JSON and not from the object, so no cast to the object's
        // class is needed. An object written without a pair under "position" is skipped here;
        // exits are compared by their bounds further down.
        const JSONNode* position =
            JSONMembers::find(list.subitems[index], "position", JSON_TYPE_ARRAY);
        if (position == nullptr || position->count() != 2) {
            continue;
        }
        const Vector2f place{static_cast<float>(position->subitems[0].number),
                             static_cast<float>(position->subitems[1].number)};
        // An empty text means that the place is fine. The last argument asks for the stricter rule
        // for creatures and pickups.
        const std::string problem =
            DungeonCheck::placeProblem(map, place, stands(objects[index]->type));
        if (!problem.empty()) {
            return fail(error, where + ": an object at " + problem);
        }
    }
    // Reduces a list of objects to the name and four edges of its exits, so that two rooms can be
    // compared by value although their objects differ.
    auto exitsOf = [](const std::vector<const GameObjectModel*>& all) {
        std::vector<std::pair<std::string, std::vector<float>>> exits;
        for (const GameObjectModel* object : all) {
            if (object->type == GAME_OBJECT_TYPE_ROOM_EXIT) {
                const auto* exit = static_cast<const RoomExitModel*>(object);
                exits.push_back({std::string(exit->name.view()),
                                 {exit->bounds.left, exit->bounds.right, exit->bounds.bottom,
                                  exit->bounds.top}});
            }
        }
        return exits;
    };
    std::vector<const GameObjectModel*> restored;
    for (const std::unique_ptr<GameObjectModel>& object : objects) {
        restored.push_back(object.get());
    }
    std::vector<const GameObjectModel*> original;
    for (size_t index = 0; index < built.objectCount(); index++) {
        original.push_back(built.objectAtIndex(index));
    }
    // The comparison is exact and in order: an exit that is missing, added, renamed, moved or
    // listed in another place refuses the room.
    if (exitsOf(restored) != exitsOf(original)) {
        return fail(error, where + " has other exits than the dungeon gives it");
    }
    return true;
}

}  // namespace

// Returns false with a reason in *error when the snapshot does not fit the model. Rooms are
// matched by name, not by position, so a dungeon with its rooms in another order still loads. A
// room the snapshot does not name keeps its fresh objects, apart from the fresh player.
bool read(const JSONNode& snapshot, GameStateModel& model, std::string* error) {
    const JSONNode* rooms = JSONMembers::find(snapshot, "rooms", JSON_TYPE_ARRAY);
    const JSONNode* current = JSONMembers::find(snapshot, "current_room", JSON_TYPE_STRING);
    const JSONNode* playerIndex = JSONMembers::find(snapshot, "player_index", JSON_TYPE_NUMBER);
    const JSONNode* savedRoom = JSONMembers::find(snapshot, "saved_room", JSON_TYPE_ARRAY);
    const JSONNode* savedPlayer = JSONMembers::find(snapshot, "saved_player", JSON_TYPE_OBJECT);
    if (rooms == nullptr || current == nullptr || playerIndex == nullptr || savedRoom == nullptr ||
        savedPlayer == nullptr) {
        return fail(error, "it is not a saved game");
    }
    Atom pendingExit;
    if (const JSONNode* exit = JSONMembers::find(snapshot, "pending_exit", JSON_TYPE_STRING)) {
        if (exit->string.empty()) {
            return fail(error, "it names an exit without a name");
        }
        pendingExit = Atom::fromString(exit->string);
    }

    // Everything is read first; the game changes only once all of it was accepted.
    struct ReadRoom {
        size_t index;
        std::vector<std::unique_ptr<GameObjectModel>> objects;
    };
    std::vector<ReadRoom> readRooms;
    // One flag for each room of the model, to catch a second entry of the same name, whose objects
    // would otherwise replace those of the first.
    std::vector<bool> named(model.roomStates.size(), false);
    for (const JSONNode& entry : rooms->subitems) {
        const JSONNode* name = JSONMembers::find(entry, "name", JSON_TYPE_STRING);
        if (name == nullptr) {
            return fail(error, "a room without a name");
        }
        size_t index = 0;
        while (index < model.roomStates.size() &&
               model.roomStates[index]->name.view() != name->string) {
            index++;
        }
        if (index == model.roomStates.size()) {
            return fail(error, "room \"" + name->string + "\" is not in the dungeon any more");
        }
        if (named[index]) {
            return fail(error, "room \"" + name->string + "\" is named twice");
        }
        named[index] = true;
        ReadRoom read{index, {}};
        const JSONNode* objects = JSONMembers::find(entry, "objects", JSON_TYPE_ARRAY);
        // The order matters: readObjects refuses a missing list, so the pointer is known to be set
        // when the second call follows it.
        if (!readObjects(objects, *model.roomStates[index], read.objects, error) ||
            !checkRestoredRoom(*objects, read.objects, *model.roomStates[index], error)) {
            return false;
        }
        readRooms.push_back(std::move(read));
    }
    size_t currentIndex = 0;
    while (currentIndex < model.roomStates.size() &&
           model.roomStates[currentIndex]->name.view() != current->string) {
        currentIndex++;
    }
    if (currentIndex == model.roomStates.size()) {
        return fail(error, "room \"" + current->string + "\" is not in the dungeon any more");
    }
    DungeonRoomStateModel& currentRoom = *model.roomStates[currentIndex];
    const std::vector<std::unique_ptr<GameObjectModel>>* currentObjects = nullptr;
    // The current room must also have an entry in the snapshot, since the player is found among
    // the objects read for it. The pointer stays valid because readRooms does not grow any more.
    for (const ReadRoom& read : readRooms) {
        if (read.index == currentIndex) {
            currentObjects = &read.objects;
        }
    }
    // Tested as a double before the cast to an index. With five objects, 0 to 4 pass; -1, 5, 1.5
    // and a NaN are refused.
    if (currentObjects == nullptr || !(playerIndex->number >= 0.0) ||
        !(playerIndex->number < static_cast<double>(currentObjects->size())) ||
        playerIndex->number != std::floor(playerIndex->number)) {
        return fail(error, "it has no player in its room");
    }
    // The index may point at an object of another kind; the cast then gives null. The pointer does
    // not own the player, which remains in its list until the objects move into the room.
    auto* player = dynamic_cast<PlayerModel*>(
        (*currentObjects)[static_cast<size_t>(playerIndex->number)].get());
    if (player == nullptr) {
        return fail(error, "it has no player in its room");
    }
    // The player can walk out of its room, and leaves only through one of its exits.
    bool hasExit = false;
    bool reachesExit = false;
    // True from the start when no exit is pending, so the loop has to find a match just for a
    // named one.
    bool pendingExitHere = !pendingExit;
    for (const std::unique_ptr<GameObjectModel>& object : *currentObjects) {
        if (object->type == GAME_OBJECT_TYPE_ROOM_EXIT) {
            const auto* exit = static_cast<const RoomExitModel*>(object.get());
            hasExit = true;
            reachesExit = reachesExit || DungeonCheck::reachesArea(mapOf(currentRoom),
                                                                   player->position, exit->bounds);
            pendingExitHere = pendingExitHere || exit->name == pendingExit;
        }
    }
    // A room without exits is accepted; reaching one is demanded where there is at least one.
    if (hasExit && !reachesExit) {
        return fail(error, "its player cannot reach any exit of room \"" + current->string + "\"");
    }
    if (!pendingExitHere) {
        return fail(error, "it leaves by exit \"" + std::string(pendingExit.view()) +
                               "\", which room \"" + current->string + "\" does not have");
    }
    // The saved room starts as a copy of the current one, which gives it the same name, size and
    // tiles. Its objects are checked against currentRoom, which still has the exits of the fresh
    // dungeon.
    std::unique_ptr<DungeonRoomStateModel> restoredSavedRoom = currentRoom.copy();
    std::vector<std::unique_ptr<GameObjectModel>> savedObjects;
    if (!readObjects(savedRoom, *restoredSavedRoom, savedObjects, error) ||
        !checkRestoredRoom(*savedRoom, savedObjects, currentRoom, error)) {
        return false;
    }
    std::unique_ptr<GameObjectModel> savedPlayerObject =
        readObject(*savedPlayer, currentRoom, error);
    // readObject has already stored its reason when it returns null, so a new one is given just
    // for an object that is not a player.
    if (savedPlayerObject == nullptr || savedPlayerObject->type != GAME_OBJECT_TYPE_PLAYER) {
        return savedPlayerObject == nullptr ? false : fail(error, "its saved player is not one");
    }
    // The static cast is valid because the type was found to be a player's just above.
    if (const std::string problem = DungeonCheck::placeProblem(
            mapOf(currentRoom), static_cast<const PlayerModel&>(*savedPlayerObject).position);
        !problem.empty()) {
        return fail(error, "its player restarts the room at " + problem);
    }

    // Accepted: the game takes it over. The player of the fresh game leaves first, also from a
    // room that the snapshot does not name.
    if (model.player != nullptr && model.currentRoomState != nullptr) {
        model.currentRoomState->removeObject(model.player);
        model.player = nullptr;
    }
    // Moving the pointers does not move the objects, so player stays valid. The lists in readRooms
    // are left empty, and currentObjects must not be used from here on.
    for (ReadRoom& read : readRooms) {
        replaceObjects(*model.roomStates[read.index], std::move(read.objects));
    }
    replaceObjects(*restoredSavedRoom, std::move(savedObjects));
    model.currentRoomIndex = currentIndex;
    model.currentRoomState = &currentRoom;
    // Points the restored objects at the room that now holds them.
    for (size_t index = 0; index < currentRoom.objectCount(); index++) {
        currentRoom.objectAtIndex(index)->roomState = &currentRoom;
    }
    model.savedRoomState = std::move(restoredSavedRoom);
    // Ownership passes through the raw pointer because the type changes on the way; the type was
    // checked above.
    model.savedPlayer.reset(static_cast<PlayerModel*>(savedPlayerObject.release()));
    model.pendingExitName = pendingExit;
    // Comes last, when the current room is set and holds the player among its objects.
    model.adoptPlayer(player);
    return true;
}

}  // namespace GameStateSnapshot
