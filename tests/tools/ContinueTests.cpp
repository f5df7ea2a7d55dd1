// A game saved as it enters a room and read back goes on exactly as the game it was saved from.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameStateSnapshot.h"
#include "game/model/GameplaySimulation.h"
#include "input/InputSession.h"
#include "serialization/JSONEmitter.h"
#include "serialization/JSONMembers.h"
#include "serialization/JSONParser.h"
#include "tools/replay/HeadlessGame.h"
#include "tools/replay/SessionReplay.h"

namespace {

const std::filesystem::path SESSIONS = std::filesystem::path(DRIFTMOOR_FIXTURES_DIR) / "sessions";
const std::filesystem::path RESOURCES = std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources";
const char* const CLASS_SESSIONS[] = {"berserker.session", "ranger.session", "spy.session",
                                      "duelist.session", "speedster.session"};

// A room entry of the original run: the snapshot as it is written to disk, and where the run was.
struct Entry {
    std::string room;
    uint32_t step;
    uint64_t hash;
    std::string text;
};

std::string snapshotText(const GameStateModel& model) {
    std::string error;
    std::optional<JSONNode> snapshot = GameStateSnapshot::write(model, &error);
    EXPECT_TRUE(snapshot) << error;
    if (!snapshot) {
        return {};
    }
    return JSONEmitter::writeString(*snapshot, JSON_EMITTER_FORMAT_COMPACT).value_or("");
}

// The member `name` of `object`, to change.
JSONNode& member(JSONNode& object, const char* name) {
    return object.subitems[object.subitemIndexForKey(name)];
}

// The snapshot `text` with the player of its current room changed by `change`.
template <class Change>
std::string edited(const std::string& text, Change change) {
    std::unique_ptr<JSONNode> root = JSONParser::loadString(text);
    const std::string current = member(*root, "current_room").string;
    const size_t player = static_cast<size_t>(member(*root, "player_index").number);
    for (JSONNode& room : member(*root, "rooms").subitems) {
        if (member(room, "name").string == current) {
            change(member(room, "objects").subitems[player]);
        }
    }
    return JSONEmitter::writeString(*root, JSON_EMITTER_FORMAT_COMPACT).value_or("");
}

// The snapshot `text` with the first enemy of its rooms copied until that room holds `count`.
std::string withEnemies(const std::string& text, size_t count) {
    std::unique_ptr<JSONNode> root = JSONParser::loadString(text);
    for (JSONNode& room : member(*root, "rooms").subitems) {
        std::vector<JSONNode>& objects = member(room, "objects").subitems;
        for (size_t index = 0; index < objects.size(); index++) {
            const JSONNode* type = JSONMembers::find(objects[index], "type", JSON_TYPE_NUMBER);
            if (type != nullptr && type->number == 2) {
                const JSONNode enemy = objects[index];
                while (objects.size() < count) {
                    objects.push_back(enemy);
                }
                return JSONEmitter::writeString(*root, JSON_EMITTER_FORMAT_COMPACT).value_or("");
            }
        }
    }
    return text;
}

class ContinueTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        game_ = HeadlessGame::open(RESOURCES);
        ASSERT_NE(game_, nullptr);
    }
    std::unique_ptr<HeadlessGame> game_;
};

// For every room a session enters: saving there and reading the save back gives the state hash
// the run had at that step, and playing the rest of the session on from there reaches the
// run's own end.
TEST_P(ContinueTest, EveryRoomEntryRestoresExactlyAndPlaysOnToTheSameEnd) {
    std::unique_ptr<InputSession> session =
        InputSession::loadFile((SESSIONS / GetParam()).string());
    ASSERT_NE(session, nullptr);
    const int32_t playerClass = SessionReplay::recordedClass(*session).value_or(0);

    std::vector<Entry> entries;
    std::unique_ptr<GameplaySimulation> original = game_->start(playerClass, session.get());
    ASSERT_NE(original, nullptr);
    struct Context {
        GameplaySimulation* simulation;
        std::vector<Entry>* entries;
    } context{original.get(), &entries};
    auto entered = [](Atom, void*, void* data) {
        auto* context = static_cast<Context*>(data);
        const GameStateModel& model = *context->simulation->gameStateModel();
        context->entries->push_back({std::string(model.currentRoomState->name.view()),
                                     context->simulation->stepCount(), model.stateHash(),
                                     snapshotText(model)});
        return false;
    };
    original->eventDispatcher.registerForEvent(GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, entered,
                                               &context);
    const SessionReplay::Result end = SessionReplay::finish(*original, playerClass);
    original->eventDispatcher.unregisterForEvent(GAMEPLAY_SIMULATION_EVENT_ROOM_ENTERED, entered,
                                                 &context);
    original.reset();
    ASSERT_EQ(end.outcome, SessionReplay::Outcome::COMPLETE);
    ASSERT_GE(entries.size(), 3u);

    for (const Entry& entry : entries) {
        SCOPED_TRACE("room " + entry.room + " at step " + std::to_string(entry.step));
        std::unique_ptr<JSONNode> snapshot = JSONParser::loadString(entry.text);
        ASSERT_NE(snapshot, nullptr);
        GameplaySimulation::Setup setup = game_->setup(playerClass, session.get());
        setup.restoredSnapshot = snapshot.get();
        setup.restoredStep = entry.step;
        std::string error;
        setup.restoreError = &error;
        std::unique_ptr<GameplaySimulation> restored = GameplaySimulation::create(setup);
        ASSERT_NE(restored, nullptr) << error;
        EXPECT_EQ(restored->gameStateModel()->stateHash(), entry.hash);
        EXPECT_EQ(restored->gameStateModel()->currentRoomState->name.view(), entry.room);
        // Saved again at once, it is the same save.
        EXPECT_EQ(snapshotText(*restored->gameStateModel()), entry.text);

        // Played on from there, it reaches the next room entry in the run's state at that step
        // and, from the last one, the run's own end; by the chain of entries, every restored
        // game goes on to the run's end.
        const size_t index = static_cast<size_t>(&entry - entries.data());
        if (index + 1 < entries.size()) {
            const Entry& next = entries[index + 1];
            while (restored->stepCount() < next.step && !restored->dungeonComplete()) {
                restored->step();
            }
            EXPECT_EQ(restored->stepCount(), next.step);
            EXPECT_EQ(restored->gameStateModel()->stateHash(), next.hash);
        } else {
            const SessionReplay::Result resumed = SessionReplay::finish(*restored, playerClass);
            EXPECT_EQ(resumed.outcome, end.outcome);
            EXPECT_EQ(resumed.steps, end.steps);
            EXPECT_EQ(resumed.stateHash, end.stateHash);
        }
    }
    // The first entries also play on to the very end themselves.
    for (size_t index = 0; index < std::min<size_t>(2, entries.size()); index++) {
        std::unique_ptr<JSONNode> snapshot = JSONParser::loadString(entries[index].text);
        ASSERT_NE(snapshot, nullptr);
        GameplaySimulation::Setup setup = game_->setup(playerClass, session.get());
        setup.restoredSnapshot = snapshot.get();
        setup.restoredStep = entries[index].step;
        std::unique_ptr<GameplaySimulation> restored = GameplaySimulation::create(setup);
        ASSERT_NE(restored, nullptr);
        const SessionReplay::Result resumed = SessionReplay::finish(*restored, playerClass);
        EXPECT_EQ(resumed.outcome, end.outcome);
        EXPECT_EQ(resumed.steps, end.steps);
        EXPECT_EQ(resumed.stateHash, end.stateHash);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, ContinueTest, ::testing::ValuesIn(CLASS_SESSIONS));

// A save is outside data: what a game cannot hold exactly is refused as a whole, with a reason,
// and the game it was to be read into stays as it was built.
TEST(GameStateSnapshotTest, RefusesWhatItCannotRestoreAndLeavesTheGameAlone) {
    std::unique_ptr<HeadlessGame> game = HeadlessGame::open(RESOURCES);
    ASSERT_NE(game, nullptr);
    std::unique_ptr<GameplaySimulation> built = game->start(0);
    ASSERT_NE(built, nullptr);
    const std::string good = snapshotText(*built->gameStateModel());
    const uint64_t fresh = built->gameStateModel()->stateHash();
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a room the dungeon lacks", replaced("\"entry_hall\"", "\"no_such_room\"")},
        {"an unknown kind", replaced("{\"type\":2", "{\"type\":77")},
        {"an unknown enemy class", replaced("\"enemy_type\":0", "\"enemy_type\":9")},
        {"a facing out of range", replaced("\"facing\":", "\"facing\":8,\"x\":")},
        {"a float that is not finite", replaced("\"radius\":", "\"radius\":1e999,\"x\":")},
        {"a number of the wrong kind", replaced("\"health\":", "\"health\":\"many\",\"x\":")},
        {"a patrol step past its route",
         replaced("\"patrol_waypoint_index\":", "\"patrol_waypoint_index\":99,\"x\":")},
        {"a path tile outside the room", replaced("\"path\":[", "\"path\":[123456789,")},
        {"no player", replaced("\"player_index\":", "\"player_index\":0,\"x\":")},
        {"not a save", "{\"rooms\":3}"},
        // What steers the game must fit the dungeon it is read into, as the dungeon check has
        // a loaded room fit it.
        {"a pending exit that finishes the dungeon",
         replaced("\"pending_exit\":null", "\"pending_exit\":\"altar_exit\"")},
        {"a pending exit the room lacks",
         replaced("\"pending_exit\":null", "\"pending_exit\":\"nowhere\"")},
        {"a player far outside the map",
         edited(good,
                [](JSONNode& player) { member(player, "position").subitems[0].number = 1.0e5; })},
        {"a player at 1e9",
         edited(good,
                [](JSONNode& player) { member(player, "position").subitems[1].number = 1.0e9; })},
        {"a player inside a wall", edited(good,
                                          [](JSONNode& player) {
                                              JSONNode& position = member(player, "position");
                                              position.subitems[0].number = 0.5;
                                              position.subitems[1].number = 0.5;
                                          })},
        {"5,000 enemies in a room", withEnemies(good, 5000)},
    };
    for (const auto& badCase : cases) {
        SCOPED_TRACE(badCase.what);
        std::unique_ptr<JSONNode> snapshot = JSONParser::loadString(badCase.text);
        ASSERT_NE(snapshot, nullptr);
        std::string error;
        EXPECT_FALSE(GameStateSnapshot::read(*snapshot, *built->gameStateModel(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(built->gameStateModel()->stateHash(), fresh);
    }
}

}  // namespace
