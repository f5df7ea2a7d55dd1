/*
 * Checks the live state of a room: the names its tiles get from their surroundings, and the list
 * of objects it owns. Objects are added through a helper that returns a plain pointer while the
 * room keeps ownership, so the tests can compare identities after removals, copies, steps and
 * resets. Listeners on the room's dispatcher record additions and removals in sequence, which
 * shows both what changed and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/ProjectileModel.h"
#include "game/model/SwordSwingModel.h"
#include "tests/game/model/TestRoom.h"

namespace {

// The names come in the order tiles are stored, bottom row first, which is the order of the
// expected lists.
std::vector<std::string> tileNames(const DungeonRoomStateModel& room) {
    std::vector<std::string> names;
    for (const DungeonTile& tile : room.tiles) {
        names.push_back(tile.name.c_str());
    }
    return names;
}

// A digit is 1 where the neighbour has a different type. The order is left, below, above, right,
// then lower left, lower right, upper left, upper right. Places outside the grid do not count as
// different, so a lone tile gets all zeros. A diagonal stays 0 when both sides next to it differ
// already: the floor inside the ring of walls is 11110000, not 11111111.
TEST(GenerateEdgeTilesTest, NamesEveryTileByItsNeighbours) {
    struct Case {
        std::vector<std::string> rows;   // top row first
        std::vector<std::string> names;  // bottom row first
    };
    const Case cases[] = {
        {{"."}, {"floor_00000000"}},
        {{"#."}, {"wall_00010000", "floor_10000000"}},
        {{"###", "#.#", "###"},
         {"wall_00000001", "wall_00100000", "wall_00000010",   //
          "wall_00010000", "floor_11110000", "wall_10000000",  //
          "wall_00000100", "wall_01000000", "wall_00001000"}},
        // Only the lower-left diagonal differs.
        {{"..", "#."}, {"wall_00110000", "floor_10000000", "floor_01000000", "floor_00001000"}},
    };
    for (const Case& c : cases) {
        // Nothing here calls generateEdgeTiles; the room handed back by makeRoom already has its
        // tiles named.
        auto room = makeRoom(c.rows);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(tileNames(*room), c.names) << c.rows[0];
    }
}

// Input and output are the same vector, so any write would replace "keep". A 3 x 1 grid needs
// three tiles and gets two: the function then does nothing, and create refuses to build the room.
TEST(GenerateEdgeTilesTest, EmptyOrShortGridsAreLeftAlone) {
    std::vector<DungeonTile> tiles(2, DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("keep")});
    generateEdgeTiles(tiles, tiles, 0, 2);
    generateEdgeTiles(tiles, tiles, 2, 0);
    generateEdgeTiles(tiles, tiles, 3, 1);  // fewer tiles than the grid needs
    for (const DungeonTile& tile : tiles) {
        EXPECT_STREQ(tile.name.c_str(), "keep");
    }
    EXPECT_EQ(DungeonRoomStateModel::create(Atom::fromString("r"), 3, 1, tiles, "c"), nullptr);
}

// The pointers serve for comparing identity and are not followed, so an entry may outlast its
// object.
struct ListEvents {
    std::vector<std::pair<std::string, GameObjectModel*>> seen;
};

bool recordEvent(Atom eventID, void* data, void* context) {
    static_cast<ListEvents*>(context)->seen.push_back(
        {eventID.c_str(), static_cast<GameObjectModel*>(data)});
    return false;
}

// Both events go to the same record, which keeps additions and removals in one sequence.
void listen(DungeonRoomStateModel& room, ListEvents& events) {
    room.eventDispatcher.registerForEvent(DUNGEON_ROOM_STATE_EVENT_OBJECT_ADDED, recordEvent,
                                          &events);
    room.eventDispatcher.registerForEvent(DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED, recordEvent,
                                          &events);
}

// The three objects share one rectangle, so just their place in the list and their pointers tell
// them apart.
TEST(DungeonRoomStateModelTest, ListKeepsOrderAndAnnouncesChanges) {
    auto room = makeWalledRoom(4, 4);
    ListEvents events;
    listen(*room, events);
    Rect4f box{1.0f, 2.0f, 1.0f, 2.0f};
    StillBox* a = addTo<StillBox>(*room, GAME_OBJECT_TYPE_DUNGEON_KEY, box);
    StillBox* b = addTo<StillBox>(*room, GAME_OBJECT_TYPE_HEAL_POWERUP, box);
    StillBox* c = addTo<StillBox>(*room, GAME_OBJECT_TYPE_STAIRCASE, box);
    ASSERT_EQ(events.seen.size(), 3u);
    EXPECT_EQ(events.seen[2], std::make_pair(std::string("DUNGEON_ROOM_STATE_EVENT_OBJECT_ADDED"),
                                             static_cast<GameObjectModel*>(c)));

    // Removal passes ownership to the caller. Holding the result keeps the object alive while its
    // address is compared and looked up again below.
    std::unique_ptr<GameObjectModel> taken = room->removeObjectAtIndex(0);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(events.seen.back(),
              std::make_pair(std::string("DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED"),
                             static_cast<GameObjectModel*>(a)));
    ASSERT_EQ(room->objectCount(), 2u);
    EXPECT_EQ(room->objectAtIndex(0), b);
    EXPECT_EQ(room->objectAtIndex(1), c);

    // With two objects left, index 2 is one past the end. This and the failed lookup of a removed
    // object return nullptr and announce nothing, so the count stays at three additions plus one
    // removal.
    EXPECT_EQ(room->removeObjectAtIndex(2), nullptr);
    EXPECT_EQ(room->removeObject(a), nullptr);  // no longer in the list
    EXPECT_EQ(events.seen.size(), 4u);
    // The returned owner lasts until the end of this statement, after which the object is gone and
    // its pointer must not be used.
    EXPECT_EQ(room->removeObject(c).get(), c);
    EXPECT_EQ(room->objectCount(), 1u);
}

bool countCall(Atom, void*, void* context) {
    ++*static_cast<int*>(context);
    return false;
}

TEST(DungeonRoomStateModelTest, CopiesCarryObjectsAndTilesButNoListeners) {
    auto room = makeRoom({"#..", "..."});
    ListEvents events;
    listen(*room, events);
    Glider* creature =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{1.5f, 0.5f}, Vector2f{0.01f, 0.0f});
    // Sets moveX to 1, so the copy is checked for carrying over movement under way.
    creature->startMovingRight();
    int disposals = 0;
    creature->eventDispatcher.registerForEvent(GAME_OBJECT_EVENT_DISPOSED, countCall, &disposals);
    addTo<StillBox>(*room, GAME_OBJECT_TYPE_DUNGEON_KEY, Rect4f{2.0f, 3.0f, 0.0f, 1.0f});

    std::unique_ptr<DungeonRoomStateModel> copy = room->copy();
    EXPECT_EQ(copy->eventDispatcher.registrationCount(), 0u);
    EXPECT_EQ(copy->name, room->name);
    EXPECT_EQ(copy->canvas, "test_canvas");
    EXPECT_EQ(tileNames(*copy), tileNames(*room));
    ASSERT_EQ(copy->objectCount(), 2u);
    auto* copiedCreature = static_cast<Glider*>(copy->objectAtIndex(0));
    EXPECT_NE(copiedCreature, creature);
    // Copied objects must point to the new room; a pointer to the old one would dangle once that
    // room is destroyed.
    EXPECT_EQ(copiedCreature->roomState, copy.get());
    EXPECT_EQ(copiedCreature->position, creature->position);
    EXPECT_EQ(copiedCreature->moveX, 1);
    EXPECT_EQ(copiedCreature->eventDispatcher.registrationCount(), 0u);
    EXPECT_EQ(copy->objectAtIndex(1)->type, GAME_OBJECT_TYPE_DUNGEON_KEY);
    EXPECT_EQ(copy->objectAtIndex(1)->roomState, copy.get());

    size_t eventsBefore = events.seen.size();
    // Taking an object out and putting it back would record two events if the copy had kept the
    // listeners.
    copy->addObject(copy->removeObjectAtIndex(0));
    copy.reset();
    EXPECT_EQ(events.seen.size(), eventsBefore);  // the copy's changes reach no listener
    // The copied creature has been destroyed with its room, but the disposal listener belongs to
    // the original creature and fires when that one goes.
    EXPECT_EQ(disposals, 0);
    room.reset();
    EXPECT_EQ(disposals, 1);
}

// A room's step ends with every marked object gone, also one that a removal marked after the
// walk had passed it: a sword swing after its owner in the list goes in the same step. The step
// tells whether the watched object was among them.
TEST(DungeonRoomStateModelTest, StepRemovesWhatRemovalMarksAndTellsOfTheWatchedObject) {
    auto room = makeWalledRoom(10, 10);
    Glider* watched =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{2.0f, 2.0f}, Vector2f{});
    Glider* owner = addTo<Glider>(*room, GAME_OBJECT_TYPE_ENEMY, Vector2f{6.0f, 6.0f}, Vector2f{});
    // Stands after its owner in the list and is tied to it, so removing the owner also marks the
    // swing.
    addTo<SwordSwingModel>(*room, owner, true, 2, 24, 0.1f, 0.25f, 1.0f, 0.5f);
    EXPECT_FALSE(room->step(watched));
    EXPECT_EQ(room->objectCount(), 3u);

    owner->markedForRemoval = true;
    // Two objects go in this step, the owner and its swing, yet the answer is false because the
    // watched one stays.
    EXPECT_FALSE(room->step(watched));
    ASSERT_EQ(room->objectCount(), 1u);
    EXPECT_EQ(room->objectAtIndex(0), watched);

    watched->markedForRemoval = true;
    EXPECT_TRUE(room->step(watched));
    // The watched pointer is no longer followed after its removal; the count alone is checked.
    EXPECT_EQ(room->objectCount(), 0u);
}

TEST(DungeonRoomStateModelTest, SoftResetDropsSwingsAndShotsAndResetsTheRest) {
    auto room = makeWalledRoom(6, 6);
    ListEvents events;
    listen(*room, events);
    StillBox* first = addTo<StillBox>(*room, GAME_OBJECT_TYPE_ENEMY, Rect4f{1, 2, 1, 2});
    Glider* creature =
        addTo<Glider>(*room, GAME_OBJECT_TYPE_PLAYER, Vector2f{3.0f, 3.0f}, Vector2f{0.0f, 0.0f});
    addTo<ProjectileModel>(*room, false, 1, Vector2f{2.0f, 2.0f}, Vector2f{1.0f, 0.0f}, 0.1f, 5.0f,
                           0.0f);
    StillBox* last = addTo<StillBox>(*room, GAME_OBJECT_TYPE_DUNGEON_DOOR, Rect4f{4, 5, 1, 2});
    addTo<SwordSwingModel>(*room, creature, false, 1, 24, 0.1f, 0.25f, 1.0f, 0.5f);
    // Forgets the five additions, so what follows counts the reset alone.
    events.seen.clear();

    room->softReset();
    ASSERT_EQ(room->objectCount(), 3u);
    EXPECT_EQ(room->objectAtIndex(0), first);
    EXPECT_EQ(room->objectAtIndex(1), creature);
    EXPECT_EQ(room->objectAtIndex(2), last);
    // Exactly one reset each: removing neighbours from the list during the walk must neither skip
    // a survivor nor visit it twice.
    EXPECT_EQ(first->softResets, 1);
    EXPECT_EQ(last->softResets, 1);
    ASSERT_EQ(events.seen.size(), 2u);  // the swing first: the list is walked from the end
    EXPECT_EQ(events.seen[0].first, "DUNGEON_ROOM_STATE_EVENT_OBJECT_REMOVED");
    EXPECT_EQ(creature->eventDispatcher.registrationCount(), 0u);  // the swing let go
}

}  // namespace
