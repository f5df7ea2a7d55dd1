/*
 * Checks which sound a view starts when its model reports an event. The fixture writes a sound
 * list into a temporary folder and makes that the current one; voicesStarted then restarts the
 * mixer, runs an action and counts the playing voices. The test builds models with their views,
 * and a table pairs actions with the expected sound. Most actions only dispatch an event on a
 * model, so a voice can come only from a view listening to it. The mixer and the current folder
 * are shared by the whole process, so the tear-down has to put both back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ViewTestFixture.h"
#include "audio/AudioManager.h"
#include "game/model/DungeonDoorModel.h"
#include "game/model/DungeonRoomStateModel.h"
#include "game/model/EnemyBerserkerModel.h"
#include "game/model/EnemyBulwarkModel.h"
#include "game/model/EnemyChargerModel.h"
#include "game/model/EnemyGyreModel.h"
#include "game/model/EnemyRangerModel.h"
#include "game/model/EnemySentryModel.h"
#include "game/model/EnemyShieldbearerModel.h"
#include "game/model/EnemyWardenModel.h"
#include "game/model/PlayerBerserkerModel.h"
#include "game/model/PlayerRangerModel.h"
#include "game/model/PlayerSpyModel.h"
#include "game/model/ProjectileModel.h"
#include "game/view/DungeonDoorView.h"
#include "game/view/EnemyView.h"
#include "game/view/PlayerView.h"
#include "game/view/ProjectileView.h"

namespace {

// Some names, such as "dash" and "boss_sword", are expected by no case below. They still count,
// because a view that starts one of them by mistake is heard when everything is audible.
const char* const SOUND_NAMES[] = {
    "sword_swing",    "knife",           "duelist_sword", "player_shoot",
    "sneak",          "ranger_lock",     "dash",          "player_hit",
    "player_block",   "player_death",    "player_healed", "got_key",
    "player_rank_up", "enemy_sword",     "boss_sword",    "shoot",
    "enemy_hit",      "enemy_block",     "enemy_death",   "plunk",
    "door_unlocked",  "boss_vulnerable", "charger_rush",  "charger_stunned",
    "shield_swing",   "shield_block",    "sentry_shot",   "bulwark_swing",
    "gyre_volley",    "gyre_overheat"};

// Which sounds the views start: the mixer is started with every sound the views use in its
// list, but only the `audible` ones have samples, so the number of playing voices tells whether
// one of them was started.
class ViewSoundTest : public ViewTest {
  protected:
    void SetUpView() override {
        // Saved before anything changes; TearDown takes a non-empty path as the sign that there is
        // something to undo.
        previousFolder_ = std::filesystem::current_path();
        // The process id keeps test processes running side by side out of each other's folder.
        folder_ =
            std::filesystem::temp_directory_path() / ("view-sounds-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
        // The stream is closed when this function returns, so the list is complete on disk before
        // a mixer is started.
        std::ofstream list("sounds.json");
        list << "{";
        for (size_t index = 0; index < std::size(SOUND_NAMES); index++) {
            // Maps a name to itself, giving {"sword_swing": "sword_swing", "knife": "knife", ...};
            // the comma goes before an entry, so the first has none and the last leaves none over.
            list << (index ? ", " : "") << '"' << SOUND_NAMES[index] << "\": \""
                 << SOUND_NAMES[index] << '"';
        }
        list << "}";
        // The buffer's size has to agree with the format below: 2 × 1 × 1000 = 2000 bytes, about
        // 23 ms at 44100 a second.
        std::vector<uint8_t> samples(2000, 0x10);
        sample_ = std::make_unique<PCMAudio>(2, 1, 44100, 1000, std::move(samples));
    }

    // GoogleTest calls this even if the set-up ended early, hence the check. The mixer goes first,
    // while the sample it was handed still exists, and the folder is left before it is deleted.
    void TearDown() override {
        if (!previousFolder_.empty()) {
            AudioManager::globalShutdown();
            std::filesystem::current_path(previousFolder_);
            std::filesystem::remove_all(folder_);
        }
        ViewTest::TearDown();
    }

    // The number of voices `action` starts when only `audible` sounds have samples.
    int voicesStarted(const std::set<std::string>& audible, const std::function<void()>& action) {
        // A fresh mixer has no voices left from the previous call, so the count returned belongs
        // to this action alone.
        AudioManager::globalShutdown();
        AudioManager::Host host;
        host.preferenceIsTrue = [](const char*) { return true; };
        // The set is captured by copy because the mixer stays up after this function returns,
        // while the caller may have passed a temporary. The sample remains the fixture's; the
        // mixer only gets a pointer to it.
        host.referenceSound = [this, audible](const std::string& name) -> PCMAudio* {
            return audible.count(name) != 0 ? sample_.get() : nullptr;
        };
        // Keeps what the start prints out of the test's output. The capture ends before the
        // action, so messages from the views still show.
        testing::internal::CaptureStderr();
        AudioManager::globalInit(host, false);
        testing::internal::GetCapturedStderr();
        action();
        return AudioManager::activeVoiceCount();
    }

    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    std::unique_ptr<PCMAudio> sample_;
};

TEST_F(ViewSoundTest, EachEventPlaysItsOwnSoundOnce) {
    std::vector<DungeonTile> tiles(16, DungeonTile{TILE_TYPE_FLOOR, Atom::fromString("f")});
    auto room = DungeonRoomStateModel::create(Atom::fromString("room"), 4, 4, tiles, "none");
    auto berserker = PlayerBerserkerModel::create(room.get(), CompassDirection::NORTH, {2, 2});
    auto spy = PlayerSpyModel::create(room.get(), CompassDirection::NORTH, {2, 2});
    auto ranger = PlayerRangerModel::create(room.get(), CompassDirection::NORTH, {2, 2});
    auto enemy =
        EnemyBerserkerModel::create(room.get(), 0, CompassDirection::NORTH, {2, 2}, {}, {});
    auto archer = EnemyRangerModel::create(room.get(), 0, CompassDirection::NORTH, {2, 2}, {}, {});
    auto charger =
        EnemyChargerModel::create(room.get(), 0, CompassDirection::NORTH, {2, 2}, {}, {});
    auto shieldbearer =
        EnemyShieldbearerModel::create(room.get(), 0, CompassDirection::NORTH, {2, 2}, {}, {});
    auto sentry = EnemySentryModel::create(room.get(), 0, CompassDirection::NORTH, {2, 2}, {}, {});
    auto bulwark =
        EnemyBulwarkModel::create(room.get(), 0, CompassDirection::NORTH, {2, 2}, {}, {});
    auto gyre = EnemyGyreModel::create(room.get(), 0, CompassDirection::NORTH, {2, 2}, {}, {});
    // The views hold on to their models, so a view is declared after its model and destroyed
    // before it.
    auto chargerView = EnemyView::create(charger.get());
    auto shieldbearerView = EnemyView::create(shieldbearer.get());
    auto sentryView = EnemyView::create(sentry.get());
    auto bulwarkView = EnemyView::create(bulwark.get());
    auto gyreView = EnemyView::create(gyre.get());
    auto shot = ProjectileModel::create(room.get(), true, 1, {2, 2}, {1, 0}, 0.1f, 4.0f, 0.0f);
    auto door = DungeonDoorModel::create(room.get(), 1, {0, 3, 0, 1});
    auto berserkerView = PlayerView::create(berserker.get());
    auto spyView = PlayerView::create(spy.get());
    auto rangerView = PlayerView::create(ranger.get());
    auto enemyView = EnemyView::create(enemy.get());
    auto archerView = EnemyView::create(archer.get());
    auto shotView = ProjectileView::create(shot.get());
    auto doorView = DungeonDoorView::create(door.get(), resources.get());
    auto boss = EnemyWardenModel::create(room.get(), 0, CompassDirection::NORTH, {2, 2}, {}, {});
    auto bossView = EnemyView::create(boss.get());
    // The boss calls out as its guard goes down, seen at the next frame; an ordinary enemy
    // never does.
    auto lowerGuard = [&] {
        // The first frame shows the view a raised guard, the second the change, and the third a
        // guard that is still down, which must not sound again. Raising the guard at the start
        // also lets the action run twice with the same result.
        boss->shotsBeforeBreak = 2;
        bossView->draw(0.01, identity);
        boss->shotsBeforeBreak = 0;
        bossView->draw(0.01, identity);
        bossView->draw(0.01, identity);
    };
    auto drawEnemy = [&] { enemyView->draw(0.01, identity); };

    // Builds an action to run later, once the mixer is up. It keeps a reference to the model and
    // the bare data pointer, so both must outlive the table. The pointer is untyped: its struct
    // has to be the one the event's listeners expect.
    auto send = [](GameObjectModel& model, Atom event, void* data = nullptr) {
        return [&model, event, data] { model.eventDispatcher.dispatchEvent(event, data); };
    };
    // The number is the damage: 0 makes a hit a blocked one, anything above it a wound, and the
    // view picks its sound by that.
    PlayerEventData blocked{berserker.get(), 0};
    PlayerEventData hurt{berserker.get(), 4};
    // These are sent to the shieldbearer and the bulwark as well. The same blocked hit gives
    // "enemy_block" from the berserker's view and "shield_block" from theirs, so the sound depends
    // on the listening view's model.
    EnemyEventData enemyBlocked{enemy.get(), 0};
    EnemyEventData enemyHurt{enemy.get(), 2};
    struct Case {
        const char* sound;  // null: none
        std::function<void()> action;
    };
    // The null rows matter as much as the others: the ranger and the archer are silent on attack,
    // since their sound belongs to the shot, and the shieldbearer is silent on the event that
    // sounds for the charger and the gyre.
    const Case cases[] = {
        {"sword_swing", send(*berserker, PLAYER_EVENT_ATTACK)},
        {"knife", send(*spy, PLAYER_EVENT_ATTACK)},
        {nullptr, send(*ranger, PLAYER_EVENT_ATTACK)},
        {"player_shoot", send(*ranger, PLAYER_EVENT_SHOOT)},
        {"sneak", send(*spy, PLAYER_EVENT_SPY_SNEAK)},
        {"player_block", send(*berserker, PLAYER_EVENT_HIT, &blocked)},
        {"player_hit", send(*berserker, PLAYER_EVENT_HIT, &hurt)},
        {"player_death", send(*berserker, PLAYER_EVENT_DEATH, &hurt)},
        {"got_key", send(*berserker, PLAYER_EVENT_GOT_KEY, &hurt)},
        {"enemy_sword", send(*enemy, ENEMY_EVENT_ATTACK)},
        {nullptr, send(*archer, ENEMY_EVENT_ATTACK)},
        {"shoot", send(*archer, ENEMY_EVENT_SHOOT)},
        {"enemy_block", send(*enemy, ENEMY_EVENT_HIT, &enemyBlocked)},
        {"enemy_hit", send(*enemy, ENEMY_EVENT_HIT, &enemyHurt)},
        {"enemy_death", send(*enemy, ENEMY_EVENT_DEATH, &enemyHurt)},
        {"plunk", send(*shot, PROJECTILE_EVENT_SHOT_STOPPED_WALL)},
        {"charger_rush", send(*charger, ENEMY_EVENT_RUSH)},
        {"charger_stunned", send(*charger, ENEMY_EVENT_EXPOSED)},
        {"shield_swing", send(*shieldbearer, ENEMY_EVENT_ATTACK)},
        {nullptr, send(*shieldbearer, ENEMY_EVENT_EXPOSED)},
        {"shield_block", send(*shieldbearer, ENEMY_EVENT_HIT, &enemyBlocked)},
        {"enemy_hit", send(*shieldbearer, ENEMY_EVENT_HIT, &enemyHurt)},
        {"sentry_shot", send(*sentry, ENEMY_EVENT_SHOOT)},
        {"bulwark_swing", send(*bulwark, ENEMY_EVENT_ATTACK)},
        {"shield_block", send(*bulwark, ENEMY_EVENT_HIT, &enemyBlocked)},
        {"gyre_volley", send(*gyre, ENEMY_EVENT_SHOOT)},
        {"gyre_overheat", send(*gyre, ENEMY_EVENT_EXPOSED)},
        {"door_unlocked", send(*door, DUNGEON_DOOR_EVENT_UNLOCKED, door.get())},
        {"boss_vulnerable", lowerGuard},
        {nullptr, drawEnemy},
    };
    const std::set<std::string> everything(std::begin(SOUND_NAMES), std::end(SOUND_NAMES));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.sound ? test.sound : "none");
        // With everything audible, a second sound started by the same event would make the count
        // 2, and a silent case must stay at 0.
        EXPECT_EQ(voicesStarted(everything, test.action), test.sound ? 1 : 0);
        // One voice could still be the wrong sound. With only the expected name audible, a bulwark
        // that played "enemy_sword" would pass the check above and give 0 here. A null name is
        // left out, as a std::string can't be made from it.
        if (test.sound != nullptr) {
            EXPECT_EQ(voicesStarted({test.sound}, test.action), 1);
        }
    }
}

}  // namespace
